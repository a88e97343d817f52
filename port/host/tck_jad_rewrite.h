// The compatibility-test JAD rewrite: the test host's address put into the
// start record's JAD, where the harness agent looks for it. Text in, text
// out.
#pragma once

#include <string>

// The JAD with the attribute "microVostel-TckServer" given the value
// server: lines end at LF (a CR before it dropped; a last line without an
// end counts), each "name: value" line is written again as name, ": ",
// value (its leading blanks dropped), CR LF, other lines as they were with
// CR LF. A JAD without the attribute, or an empty server, comes back
// unchanged.
std::string TckRewriteJad(const std::string& jad, const std::string& server);
