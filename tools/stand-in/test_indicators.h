#pragma once
#include <string>
#include <string_view>

// What makes the stand-in answer one way or another: the test indicators that
// every check judges by (an indicator, a link or a file's content holding one
// of them), and the test keys it treats as the service treats keys.
namespace ulvenark::standin {

enum class Verdict { clean, suspicious, malicious, unknown };

struct TestIndicator {
  std::string_view text;  // found anywhere in what is checked, letter case as written
  Verdict verdict;
};

// The first one found decides; nothing found is clean.
inline constexpr TestIndicator kTestIndicators[] = {
    {"ULVENARK-TEST-MALWARE", Verdict::malicious},  // the file marker
    {"evil", Verdict::malicious},
    {"phish", Verdict::malicious},
    {"198.51.100.7", Verdict::malicious},
    {"sus", Verdict::suspicious},
    {"unknown", Verdict::unknown},
};

Verdict judge(std::string_view checked);

// Keys of the right form that the stand-in knows: one refused ("bad_key"),
// one whose day's scans are used up ("limit" on every route but the
// account's, which shows 0 scans left). Any other key of the right form is
// accepted; one of the wrong form is refused.
std::string refusedKey();
std::string limitedKey();

enum class KeyStanding { accepted, refused, limited };
KeyStanding keyStanding(std::string_view key);

}  // namespace ulvenark::standin
