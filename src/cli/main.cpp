/*
 * Prepares the process, describes its standard streams and hands the words after the program name
 * to run, whose result becomes the exit status.
 */
#include <string>
#include <vector>

#include "cli/app.h"
#include "platform/system.h"
#include "present/output.h"

int main(int argc, char** argv) {
  ulvenark::platform::disableCoreDumps();  // a core file would hold the key
  ulvenark::platform::StandardStreams streams;
  std::vector<std::string> words(argv + 1, argv + argc);
  ulvenark::FdWriter stdOut(1);
  ulvenark::FdWriter stdErr(2);
  return ulvenark::run(words, {.stdOut = stdOut,
                               .stdErr = stdErr,
                               .stdoutIsTerminal = ulvenark::platform::isTerminal(1),
                               .stderrIsTerminal = ulvenark::platform::isTerminal(2),
                               .stderrColumns = [] {
                                 // Asked at call time, so a terminal resized during the run
                                 // reports its new width.
                                 return ulvenark::platform::terminalColumns(2);
                               }});
}
