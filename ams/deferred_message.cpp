// The deferred messages of Vostel_AMS (see deferred_message.h).
#include "ams/deferred_message.h"

size_t DeferredMessageList::Add(const DeferredMessage& record) {
  records_.push_back(record);
  return records_.size();
}

size_t DeferredMessageList::Replace(const DeferredMessage& record) {
  std::erase_if(records_, [&record](const DeferredMessage& r) {
    return r.trigger == record.trigger && r.message == record.message && r.target == record.target;
  });
  return Add(record);
}

void DeferredMessageList::Replay(UINT handled, const Poster& post) {
  // Only the records present now take part: `end` marks where they stop.
  size_t end = records_.size();
  for (size_t i = 0; i < end;) {
    if (records_[i].trigger != handled) {
      ++i;
      continue;
    }
    const DeferredMessage record = records_[i];
    records_.erase(records_.begin() + static_cast<std::ptrdiff_t>(i));
    --end;
    post(record.target, record.message, record.wParam, record.lParam);
  }
}
