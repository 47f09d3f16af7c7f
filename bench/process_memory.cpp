/*
 * Takes one pass over /proc to link processes to their parents, walks down from the root, then
 * adds up the Pss of each process found under its name.
 */
#include "process_memory.h"

#include <dirent.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace tovik::bench {
namespace {

std::set<pid_t> process_tree(pid_t root) {
  std::map<pid_t, std::vector<pid_t>> children;
  if (DIR* proc = opendir("/proc")) {
    while (dirent* entry = readdir(proc)) {
      pid_t pid = std::atoi(entry->d_name);
      if (pid <= 0) continue;
      std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
      std::string line;
      std::getline(stat, line);
      // The name in parentheses may itself hold spaces or ")", so fields are read after the last
      // one: "42 (a) b) S 7" gives parent 7.
      std::size_t close = line.rfind(')');
      if (close == std::string::npos) continue;
      std::istringstream rest(line.substr(close + 2));
      char state = 0;
      pid_t parent = 0;
      rest >> state >> parent;
      children[parent].push_back(pid);
    }
    closedir(proc);
  }
  std::set<pid_t> tree{root};
  std::vector<pid_t> todo{root};
  while (!todo.empty()) {
    pid_t pid = todo.back();
    todo.pop_back();
    for (pid_t child : children[pid]) {
      // A pid already in the tree is not queued again, so the walk ends.
      if (tree.insert(child).second) todo.push_back(child);
    }
  }
  return tree;
}

}  // namespace

std::map<std::string, double> tree_pss_by_process(pid_t root) {
  std::map<std::string, double> mib;
  for (pid_t pid : process_tree(root)) {
    const std::string dir = "/proc/" + std::to_string(pid);
    std::string name;
    std::getline(std::ifstream(dir + "/comm"), name);
    if (pid == root) name = "UI process";
    std::ifstream rollup(dir + "/smaps_rollup");
    std::string line;
    while (std::getline(rollup, line)) {
      // The kernel reports kB, so 2048 adds 2 MiB; the colon keeps out lines such as Pss_Anon.
      if (line.starts_with("Pss:")) mib[name] += static_cast<double>(std::atol(line.c_str() + 4)) / 1024.0;
    }
  }
  return mib;
}

}  // namespace tovik::bench
