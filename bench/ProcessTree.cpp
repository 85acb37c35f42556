/*
 * Reads Linux /proc to find a process and all its descendants and to total their memory and
 * processor time. processTree reads the stat file of every numeric /proc entry to map each parent
 * pid to its children, then walks down from the root. The memory and CPU functions rebuild that
 * tree on each call, so processes that start or end between two calls change the totals. A process
 * whose files cannot be opened adds nothing.
 */
#include "ProcessTree.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QHash>

#include <unistd.h>

namespace velmora::bench {

namespace {

// The fields after the command name of /proc/<pid>/stat.
QList<QByteArray> statFields(int pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return {};
    const QByteArray line = stat.readAll();
    // The command name in parentheses may itself contain spaces or ')', so splitting starts after
    // the last ')'. Skipping ") " makes field 0 the state and field 1 the parent pid.
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0)
        return {};
    return line.mid(close + 2).split(' ');
}

// Time on a processor of one thread, in seconds, to the nanosecond
// (the scheduler's own count; /proc/<pid>/stat counts whole clock ticks).
double threadSeconds(const QString &taskFolder)
{
    QFile file(taskFolder + QStringLiteral("/schedstat"));
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    // The first number in schedstat is nanoseconds on a processor: 2500000000 gives 2.5 s.
    return double(file.readAll().split(' ').value(0).toLongLong()) / 1e9;
}

QString commOf(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll().trimmed());
}

// The engine's --type= of a child process, "browser" for the root.
QString kindOf(int pid, int root)
{
    if (pid == root)
        return QStringLiteral("browser");
    QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    for (const QByteArray &arg : file.readAll().split('\0')) {
        if (arg.startsWith("--type="))
            return QString::fromUtf8(arg.mid(7));
    }
    // A child without --type is named by its command name.
    return commOf(QStringLiteral("/proc/%1/comm").arg(pid));
}

} // namespace

QList<int> processTree(int root)
{
    QHash<int, QList<int>> children;
    const QDir proc(QStringLiteral("/proc"));
    for (const QString &entry : proc.entryList(QDir::Dirs)) {
        bool ok = false;
        const int pid = entry.toInt(&ok);
        if (!ok)
            continue;
        const QList<QByteArray> fields = statFields(pid);
        // Field 1 is the parent pid, so each process is listed under its parent.
        if (fields.size() > 1)
            children[fields.at(1).toInt()].append(pid);
    }
    QList<int> tree{root};
    // tree.size() is read on every pass while children are appended, so the list grows
    // breadth-first until no new children turn up.
    for (int i = 0; i < tree.size(); ++i)
        tree.append(children.value(tree.at(i)));
    return tree;
}

bool processesGone(const QList<int> &pids)
{
    for (int pid : pids) {
        const QList<QByteArray> fields = statFields(pid);
        // An unreadable stat means the process has gone; state "Z" is a zombie and also counts as
        // gone.
        if (!fields.isEmpty() && fields.first() != "Z")
            return false;
    }
    return true;
}

double treeMemoryMB(int root)
{
    qint64 kb = 0;
    // A negative root stands for that one process alone.
    for (int pid : root < 0 ? QList<int>{-root} : processTree(root)) {
        QFile rollup(QStringLiteral("/proc/%1/smaps_rollup").arg(pid));
        if (!rollup.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray &line : rollup.readAll().split('\n')) {
            if (line.startsWith("Pss:"))
                kb += line.mid(4).trimmed().split(' ').first().toLongLong();
        }
    }
    return kb / 1024.0;
}

double treeCpuSeconds(int root)
{
    qint64 ticks = 0;
    for (int pid : processTree(root)) {
        const QList<QByteArray> fields = statFields(pid);
        if (fields.size() > 12)
            ticks += fields.at(11).toLongLong() + fields.at(12).toLongLong();
    }
    return ticks / double(sysconf(_SC_CLK_TCK));
}

QMap<QString, double> treeCpuByPlace(int root)
{
    QMap<QString, double> places;
    for (int pid : processTree(root)) {
        const QString kind = kindOf(pid, root);
        const QDir tasks(QStringLiteral("/proc/%1/task").arg(pid));
        for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString folder = tasks.filePath(tid);
            // The thread whose id equals the pid is the main thread. Same-named threads of
            // processes of the same kind add up under one key.
            const QString thread = tid == QString::number(pid)
                                       ? QStringLiteral("main")
                                       : commOf(folder + QStringLiteral("/comm"));
            places[kind + u'/' + thread] += threadSeconds(folder);
        }
    }
    return places;
}

} // namespace velmora::bench
