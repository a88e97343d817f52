// The text box class's own messages (27 and up), recorded as its slots see
// them before the default handler answers.
#pragma once

#include <vector>

#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/text_box.h"

namespace text_test {

inline std::vector<toolkit_test::Message> gOwn;
inline int32_t recording(const JoeMessage* m) {
  gOwn.push_back({m->component, m->code, {m->args[0], m->args[1], 0, 0}});
  return joeTextBox_defaultHandler(m);
}
// Every slot from 27 on records.
inline void recordOwnMessages() {
  gOwn.clear();
  for (int32_t slot = kJoeMsgTextContent; slot < kJoeTextBoxSlots; ++slot)
    joeTextBox_setHandler(slot, &recording);
}

}  // namespace text_test
