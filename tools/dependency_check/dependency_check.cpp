// Reads the #include lines of the sources and fails when one crosses a declared
// boundary:
//   - a file under src/features/X includes a feature (or the core) that X does
//     not declare with qv_add_feature, or includes src/app;
//   - a file under src/core includes anything outside the core;
//   - anything outside src/app and src/injection includes src/injection, except
//     a feature's registration unit (src/features/X/X_registrations.cpp), which
//     may include the registry itself;
//   - a file under src/injection (the registry alone) includes anything outside
//     the core and src/injection: every registration unit includes the registry,
//     so the registry must not reach back into the features or the start-up;
//   - the declared feature dependencies form a cycle.
//
//   dependency_check <source root> <feature map>
//
// The feature map is written by the configuration: one line per module,
// "name: dependency dependency ...". Tests and benchmarks are not checked: they
// test the registrations and stand in for the start-up.

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

using FeatureMap = std::map<std::string, std::set<std::string>>;

const std::string kRegistryHeader = "injection/service_registry.h";

struct Violation {
  std::string where;
  std::string what;
};

FeatureMap readFeatureMap(const fs::path& path) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot read the feature map " + path.string());
  FeatureMap map;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line.front() == '#') continue;
    const auto colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream dependencies(line.substr(colon + 1));
    auto& entry = map[line.substr(0, colon)];
    for (std::string name; dependencies >> name;) entry.insert(name);
  }
  return map;
}

std::vector<std::string> split(const std::string& path) {
  std::vector<std::string> parts;
  std::istringstream in(path);
  for (std::string part; std::getline(in, part, '/');) parts.push_back(part);
  return parts;
}

// Where a source file sits: "core", "app", "injection", "tools", a feature's
// name, or "" for a file no rule covers.
struct Location {
  std::string module;
  bool isFeature = false;
  bool isRegistrationUnit = false;
};

Location locate(const std::vector<std::string>& parts) {
  if (parts.size() >= 2 && parts[0] == "tools") return {"tools"};
  if (parts.size() < 2 || parts[0] != "src") return {};
  if (parts[1] == "features" && parts.size() >= 4) {
    const std::string& feature = parts[2];
    return {feature, true, parts.size() == 4 && parts[3] == feature + "_registrations.cpp"};
  }
  if (parts[1] == "core" || parts[1] == "app" || parts[1] == "injection") return {parts[1]};
  return {};
}

// Why `target` may not be included from `from`; empty when it may.
std::string ruleBroken(const Location& from, const std::string& target, const FeatureMap& map) {
  const auto parts = split(target);
  if (parts.size() < 2) return {};
  const std::string& top = parts[0];
  if (top == "injection") {
    if (from.module == "app" || from.module == "injection") return {};
    if (from.isRegistrationUnit && target == kRegistryHeader) return {};
    return "only start-up code (src/app, src/injection) and a feature's registration unit use the service registry";
  }
  if (from.module == "core") {
    if (top == "features" || top == "app") return "the core includes nothing outside src/core";
    return {};
  }
  if (from.module == "injection") {
    if (top == "features" || top == "app") return "src/injection keeps only the registry and includes only the core";
    return {};
  }
  if (!from.isFeature) return {};
  const auto& declared = map.at(from.module);
  if (top == "app") return "a feature does not include the start-up code";
  if (top == "core" && !declared.contains("core")) return "feature " + from.module + " does not declare core";
  if (top == "features") {
    const std::string& used = parts[1];
    if (used != from.module && !declared.contains(used)) {
      return "feature " + from.module + " does not declare " + used;
    }
  }
  return {};
}

// Each cycle among the declared dependencies, written a -> b -> a.
std::vector<std::string> cycles(const FeatureMap& map) {
  std::vector<std::string> found;
  std::map<std::string, int> state;  // 1: on the current path, 2: done
  std::vector<std::string> path;
  std::function<void(const std::string&)> visit = [&](const std::string& name) {
    state[name] = 1;
    path.push_back(name);
    if (const auto it = map.find(name); it != map.end()) {
      for (const auto& next : it->second) {
        if (state[next] == 1) {
          std::string text;
          for (auto at = std::find(path.begin(), path.end(), next); at != path.end(); ++at) text += *at + " -> ";
          found.push_back(text + next);
        } else if (state[next] == 0) {
          visit(next);
        }
      }
    }
    path.pop_back();
    state[name] = 2;
  };
  for (const auto& [name, dependencies] : map) {
    if (state[name] == 0) visit(name);
  }
  return found;
}

bool isSource(const fs::path& path) {
  const auto extension = path.extension();
  return extension == ".h" || extension == ".hpp" || extension == ".cpp";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: dependency_check <source root> <feature map>\n";
    return 2;
  }
  const fs::path root = argv[1];
  FeatureMap map;
  try {
    map = readFeatureMap(argv[2]);
  } catch (const std::exception& e) {
    std::cerr << e.what() << '\n';
    return 2;
  }

  std::vector<Violation> violations;
  for (const auto& cycle : cycles(map)) violations.push_back({"feature map", "dependency cycle " + cycle});

  const std::regex includeLine(R"(^\s*#\s*include\s*"([^"]+)\")");
  std::set<std::string> undeclared;
  int files = 0;
  for (const char* top : {"src", "tools"}) {
    if (!fs::exists(root / top)) continue;
    std::vector<fs::path> paths;
    for (const auto& entry : fs::recursive_directory_iterator(root / top)) {
      if (entry.is_regular_file() && isSource(entry.path())) paths.push_back(entry.path());
    }
    std::sort(paths.begin(), paths.end());
    for (const auto& path : paths) {
      const std::string relative = fs::relative(path, root).generic_string();
      const Location from = locate(split(relative));
      if (from.isFeature && !map.contains(from.module)) {
        if (undeclared.insert(from.module).second) {
          violations.push_back({"src/features/" + from.module, "is not declared with qv_add_feature"});
        }
        continue;
      }
      ++files;
      std::ifstream in(path);
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        std::smatch match;
        if (!std::regex_search(line, match, includeLine)) continue;
        const std::string target = match[1];
        if (const std::string why = ruleBroken(from, target, map); !why.empty()) {
          violations.push_back({relative + ":" + std::to_string(number), "includes \"" + target + "\": " + why});
        }
      }
    }
  }

  for (const auto& v : violations) std::cout << v.where << ": " << v.what << '\n';
  std::cout << files << " files checked, " << violations.size() << " dependency violation(s)\n";
  return violations.empty() ? 0 : 1;
}
