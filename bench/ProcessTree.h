#pragma once

#include <QList>
#include <QMap>
#include <QString>

namespace velmora::bench {

// A process and all its descendants, read from /proc.
QList<int> processTree(int root);
// True when none of these processes runs any more; a zombie counts as gone,
// it holds no memory and waits only for its parent.
bool processesGone(const QList<int> &pids);
// Proportional set size of the tree in MB, so shared pages count once.
double treeMemoryMB(int root);
// Processor time (user and system) spent by the living processes of the tree, in seconds.
double treeCpuSeconds(int root);
// Processor time by where it was spent, "<process kind>/<thread>"
// ("browser/main", "renderer/Compositor"), the processes of a kind summed.
QMap<QString, double> treeCpuByPlace(int root);

} // namespace velmora::bench
