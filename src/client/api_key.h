#pragma once
#include <string>

namespace ulvenark {

// The folder of the key file, <configuration folder>/ulvenark, and the key
// file, <configuration folder>/ulvenark/key, joined by the system's
// separator; the empty text when the system names no configuration folder.
std::string keyFolder();
std::string keyFile();

// The API key in use: ULVENARK_API_KEY when it holds more than white space,
// else the key file's contents; trimmed of white space; empty when neither
// gives one. Asked afresh for every request. A key file that another user may
// have put there (it is not the user's or the administrator's, or its folder
// may be written by group or others) is not used, and one line on standard
// error says so, once a run.
std::string key();

}  // namespace ulvenark
