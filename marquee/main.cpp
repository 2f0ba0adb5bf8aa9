/*
 * Hands the marquee's entry point to the standalone launcher and returns its result.
 */
#include "marquee/marquee.h"
#include "platform/launch/run.h"

int main(int argc, char** argv) { return pc89::RunStandalone("marquee", marquee::Main, argc, argv); }
