// The front-ends this build has, by name, and how the launcher makes each
// from a run's options, handing it only what it takes: the one place that
// knows their names.
#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/frontends/frontend.h"
#include "platform/launch/options.h"

namespace pc89 {

struct FrontendChoice {
  const char* name;
  std::unique_ptr<Frontend> (*make)(const RunOptions& options, std::string& error);
};

// The build's front-ends: frontends.cpp, or web_frontends.cpp in the browser.
const FrontendChoice* FrontendChoices(size_t& count);
// The front-end of a run that names none: terminal when started from one,
// else window where there is a display (the browser build: the page).
std::string DefaultFrontend();

bool IsFrontendName(std::string_view name);
// The front-end that the options scripting a run choose.
inline constexpr const char* kHeadlessFrontend = "headless";

// The message for a front-end this build has not: "unknown front-end 'tv':
// choose terminal, window or headless".
std::string UnknownFrontend(std::string_view shown_name);
// The names for a message: "terminal, window or headless"; all but `except`.
std::string FrontendNames(std::string_view except = {});
// Null, with a message, when `name` is no front-end of this build or the
// front-end cannot run here.
std::unique_ptr<Frontend> MakeFrontend(const std::string& name, const RunOptions& options, std::string& error);
// What a front-end that runs in real time takes of a run's options.
LiveOptions LiveOptionsOf(const RunOptions& options);

}  // namespace pc89
