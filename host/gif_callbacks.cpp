/*
 * Generates one C-linkage function per slot, each with its slot number built in, and the table
 * from which registration takes the name the host will call.
 */
#include "host/gif_callbacks.h"

#include "platform/application.h"

// X(n) for each slot's number, 1 to 64.
#define GIFSTAGE_FOR_EACH_SLOT(X)                                          \
  X(1) X(2) X(3) X(4) X(5) X(6) X(7) X(8)                                  \
  X(9) X(10) X(11) X(12) X(13) X(14) X(15) X(16)                           \
  X(17) X(18) X(19) X(20) X(21) X(22) X(23) X(24)                          \
  X(25) X(26) X(27) X(28) X(29) X(30) X(31) X(32)                          \
  X(33) X(34) X(35) X(36) X(37) X(38) X(39) X(40)                          \
  X(41) X(42) X(43) X(44) X(45) X(46) X(47) X(48)                          \
  X(49) X(50) X(51) X(52) X(53) X(54) X(55) X(56)                          \
  X(57) X(58) X(59) X(60) X(61) X(62) X(63) X(64)

namespace {

// Exceptions stop here because the caller is the host; a failure is displayed and answered with
// the same 0 that Notify returns.
int32_t NotifySlot(int slot, const TNotifyRecord* record, uint32_t code) {
  try {
    return GifSlots.Notify(slot, record, code);
  } catch (...) {
    HandleCurrentException();
    return 0;
  }
}

}  // namespace

// Names count from 1 and slots from 0: GifNotifications1 passes 0, GifNotifications64 passes 63.
// The list must supply kGifSlots numbers, since a shorter one leaves null entries at the table's
// end.
#define GIFSTAGE_DEFINE_CALLBACK(n)                                                                   \
  extern "C" int32_t GIFSTAGE_STDCALL GifNotifications##n(const TNotifyRecord* record, uint32_t code) { \
    return NotifySlot(n - 1, record, code);                                                           \
  }
GIFSTAGE_FOR_EACH_SLOT(GIFSTAGE_DEFINE_CALLBACK)

#define GIFSTAGE_CALLBACK_ENTRY(n) {"GifNotifications" #n, &GifNotifications##n},
const TGifCallback kGifCallbacks[kGifSlots] = {GIFSTAGE_FOR_EACH_SLOT(GIFSTAGE_CALLBACK_ENTRY)};
