#include "platform/host/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <mutex>
#include <string_view>
#include <vector>

namespace pc89 {

namespace {

// The module from the folders PC89_MODULE_DIRS names (":" between), each
// relative to the running executable's folder.
void* OpenModule(const char* file, std::string& error) {
  char exe[PATH_MAX];
  const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) {
    error = std::string("cannot load ") + file + ": /proc/self/exe does not name this program (is /proc mounted?)";
    return nullptr;
  }
  const std::string exe_path(exe, static_cast<size_t>(n));
  const std::string exe_dir = exe_path.substr(0, exe_path.rfind('/') + 1);
  const std::string_view dirs = PC89_MODULE_DIRS;
  std::string first;
  for (size_t start = 0; start <= dirs.size();) {
    size_t end = dirs.find(':', start);
    if (end == std::string_view::npos) end = dirs.size();
    const std::string path = exe_dir + std::string(dirs.substr(start, end - start)) + "/" + file;
    if (first.empty()) first = path;
    start = end + 1;
    if (access(path.c_str(), F_OK) != 0) continue;
    // Found but not loadable (a library of its own missing, say): that is the fault to name.
    if (void* h = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return h;
    error = std::string("cannot load ") + path + " (" + dlerror() + "); reinstall pc89 or rebuild with 'make build'";
    return nullptr;
  }
  error = "cannot find " + first + "; reinstall pc89 or rebuild with 'make build'";
  return nullptr;
}

}  // namespace

void* ModuleSymbol(const char* file, const char* what, const char* name, std::string& error) {
  // A module is looked for once: loaded, it stays (nothing here unloads
  // one), and one that cannot be had will not appear during the run. Kept
  // for the process, as the loader keeps the module itself.
  struct Looked {
    std::string file;
    void* handle;
    std::string error;
  };
  static std::mutex mutex;
  static std::vector<Looked> looked;
  void* module = nullptr;
  {
    const std::lock_guard<std::mutex> lock(mutex);
    auto it = looked.begin();
    while (it != looked.end() && it->file != file) ++it;
    if (it == looked.end()) {
      std::string why;
      void* handle = OpenModule(file, why);
      it = looked.insert(looked.end(), {file, handle, why});
    }
    module = it->handle;
    if (!module) error = it->error;
  }
  if (!module) return nullptr;
  void* sym = dlsym(module, name);
  if (!sym) error = std::string(what) + " lacks " + name + "; rebuild with 'make build'";
  return sym;
}

}  // namespace pc89
