/*
 * Sorts the words in one pass into positional words, returned in the CommandLine, and flags, set
 * in the caller's settings.
 */
#include "cli/options.h"

namespace ulvenark {

CommandLine scanOptions(std::span<const std::string> words, Settings& settings) {
  CommandLine line;
  bool separated = false;
  for (const std::string& word : words) {
    // After "--" even "--json" lands here, so a path may begin with a dash.
    if (separated || word.empty() || word.front() != '-' || word == "-") {
      line.positional.push_back(word);
    } else if (word == "--") {
      separated = true;
    } else if (word == "--json") {
      settings.jsonOut = true;
    } else if (word == "--quiet" || word == "-q") {
      settings.quiet = true;
    } else if (word == "--fresh") {
      settings.fresh = true;
    } else if (word == "--csv") {
      settings.csv = true;
    } else if (word == "--help" || word == "-h") {
      line.action = CommandLine::Action::Help;
      // Later words are not looked at: "--json --help --quiet" sets jsonOut but not quiet.
      return line;
    } else if (word == "--version" || word == "-v") {
      line.action = CommandLine::Action::Version;
      return line;
    } else {
      line.action = CommandLine::Action::UnknownOption;
      line.unknownOption = word;
      return line;
    }
  }
  return line;
}

}  // namespace ulvenark
