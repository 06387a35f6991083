#include "batch/png_output.h"

#include <dlfcn.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "batch/png_module.h"

namespace krv::batch {
namespace {

// Which module to load and those loaded, by path; made on first use, so that a program may set
// the path from its own start-up.
struct Modules {
  std::mutex Mutex;
  std::string PathOverride;
  std::map<std::string, PngWriter> Loaded;
};

Modules& LoadedModules() {
  static Modules modules;
  return modules;
}

// Where the module is looked for: beside the program (the build tree), then in the program's
// library folder as installed (KORVANE_PNG_MODULE_DIR, relative to the program's folder).
std::vector<std::filesystem::path> ModuleCandidates() {
  if (!LoadedModules().PathOverride.empty()) return {LoadedModules().PathOverride};
  std::error_code error;
  const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return {};
  const std::filesystem::path folder = program.parent_path();
  return {folder / kPngModuleFile,
          (folder / KORVANE_PNG_MODULE_DIR / kPngModuleFile).lexically_normal()};
}

// Loads the first module found (kept loaded to the end of the process: Qt cannot be unloaded),
// or says why there is none.
Result<PngWriter> LoadPngWriter() {
  const std::lock_guard<std::mutex> lock(LoadedModules().Mutex);
  const std::vector<std::filesystem::path> candidates = ModuleCandidates();
  std::string looked;
  for (const std::filesystem::path& candidate : candidates) {
    const auto loaded = LoadedModules().Loaded.find(candidate.string());
    if (loaded != LoadedModules().Loaded.end()) return loaded->second;
    std::error_code error;
    if (!std::filesystem::exists(candidate, error)) {
      looked += (looked.empty() ? "" : ", ") + candidate.string();
      continue;
    }
    void* module = dlopen(candidate.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) {
      return Error{"the PNG renderer could not be loaded: " + std::string(dlerror())};
    }
    auto entry = reinterpret_cast<PngModuleEntry>(dlsym(module, kPngModuleEntry));
    if (entry == nullptr) {
      return Error{"the PNG renderer " + candidate.string() + " has no " + kPngModuleEntry};
    }
    const PngWriter writer = entry();
    LoadedModules().Loaded.emplace(candidate.string(), writer);
    return writer;
  }
  return Error{std::string("the PNG renderer ") + kPngModuleFile +
               " is not installed (looked for " +
               (looked.empty() ? "it beside the program" : looked) + ")"};
}

}  // namespace

bool WritePngOrReport(const CommandLine& line, int width, int height,
                      const ChartPainter& painter, BatchIo& io) {
  const std::optional<std::string> path = line.Option(kPngOption);
  if (!path) return true;
  const Result<PngWriter> writer = LoadPngWriter();
  if (!writer) {
    io.Err << "Cannot write the image " << *path << ": " << writer.error() << "\n";
    return false;
  }
  const Status status = (*writer)(width, height, painter, *path);
  if (!status) {
    io.Err << status.error() << "\n";
    return false;
  }
  return true;
}

void SetPngModulePath(const std::string& path) {
  const std::lock_guard<std::mutex> lock(LoadedModules().Mutex);
  LoadedModules().PathOverride = path;
}

}  // namespace krv::batch
