/*
 * Keeps the fixed table of runnable programs and serves it in two ways: one entry by exact name,
 * or the whole table for a listing. Entries have static storage, so returned pointers stay valid
 * throughout the run.
 */
#include "tools/pc89/programs.h"

#include "marquee/marquee.h"
#include "memtools/byte_editor.h"
#include "memtools/memory_viewer.h"
#include "turtle/fly.h"
#include "turtle/turtle_demos.h"

namespace pc89 {

namespace {
const ProgramEntry kPrograms[] = {
    {"turtle_demos", turtle_demos::Main, "menu of turtle-graphics demonstrations: polygons, the fly, the rat"},
    {"fly", fly::Main, "the fly's flight in its box, on its own"},
    {"byte_editor", byte_editor::Main, "shows memory as bits and edits it bit by bit"},
    {"memory_viewer", memory_viewer::Main, "dumps memory in hex and pages through it as text"},
    {"marquee", marquee::Main, "two strips spell NO ES UN VIRUS while random characters fall"},
};
}  // namespace

const ProgramEntry* FindProgram(std::string_view name) {
  for (const ProgramEntry& p : kPrograms)
    if (name == p.name) return &p;
  // An empty name ends here too; callers must check for null.
  return nullptr;
}

const ProgramEntry* Programs(size_t& count) {
  count = sizeof kPrograms / sizeof kPrograms[0];
  return kPrograms;
}

}  // namespace pc89
