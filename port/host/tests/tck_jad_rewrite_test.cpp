// The compatibility-test JAD rewrite: the host put in, line ends, and the
// texts that must come back unchanged.
#include "port/host/tck_jad_rewrite.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each case names the JAD, the configured server and the expected text. Whenever the key line is
// found, every line ends in CR LF and the key's value becomes one space plus the host. Blanks
// before the colon stay, and spaces after other keys' colons shrink to one, as in "MIDlet-1:   A".
// With no key, or an empty server, the text comes back as given, LF endings included.
TEST(TckJadRewrite, Cases) {
  const std::string host = "http://10.0.0.2:8088/";
  const struct {
    const char* what;
    std::string jad;
    std::string server;
    std::string expected;
  } kCases[] = {
      {"CR LF lines", "MIDlet-Name: Stub\r\nmicroVostel-TckServer: http://old/\r\nMIDlet-1: A, , a.B\r\n",
       host, "MIDlet-Name: Stub\r\nmicroVostel-TckServer: " + host + "\r\nMIDlet-1: A, , a.B\r\n"},
      {"LF-only lines", "MIDlet-Name: Stub\nmicroVostel-TckServer: http://old/\nMIDlet-1: A, , a.B\n", host,
       "MIDlet-Name: Stub\r\nmicroVostel-TckServer: " + host + "\r\nMIDlet-1: A, , a.B\r\n"},
      {"a last line without a line end", "microVostel-TckServer: http://old/\nMIDlet-1:   A, , a.B", host,
       "microVostel-TckServer: " + host + "\r\nMIDlet-1: A, , a.B\r\n"},
      {"the key last, without a line end", "MIDlet-Name: Stub\r\nmicroVostel-TckServer:x", host,
       "MIDlet-Name: Stub\r\nmicroVostel-TckServer: " + host + "\r\n"},
      {"blanks before the colon", "microVostel-TckServer :x\r\n", host,
       "microVostel-TckServer : " + host + "\r\n"},
      {"a value with colons keeps them", "microVostel-TckServer: a\r\nMIDlet-Jar-URL: http://h:1/c.jar\n",
       host, "microVostel-TckServer: " + host + "\r\nMIDlet-Jar-URL: http://h:1/c.jar\r\n"},
      {"lines without a colon and empty lines", "microVostel-TckServer: a\r\nno colon\r\n\r\n", host,
       "microVostel-TckServer: " + host + "\r\nno colon\r\n\r\n"},
      {"no key: unchanged", "MIDlet-Name:Stub\nMIDlet-1: A, , a.B", host,
       "MIDlet-Name:Stub\nMIDlet-1: A, , a.B"},
      {"a longer key is another key", "microVostel-TckServerX: a\n", host, "microVostel-TckServerX: a\n"},
      {"no host configured: unchanged", "microVostel-TckServer: http://old/\n", "",
       "microVostel-TckServer: http://old/\n"},
      {"empty JAD", "", host, ""},
  };
  // Each failing case names itself through its description.
  for (const auto& c : kCases) EXPECT_EQ(TckRewriteJad(c.jad, c.server), c.expected) << c.what;
}

}  // namespace
