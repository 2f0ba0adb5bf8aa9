// The programs the launcher can run.
#pragma once
#include <string_view>

#include "platform/launch/run.h"

namespace pc89 {

struct ProgramEntry {
  const char* name;
  ProgramMain main;
  const char* what;
};

const ProgramEntry* FindProgram(std::string_view name);
const ProgramEntry* Programs(size_t& count);

}  // namespace pc89
