// Module-wide state of the host interface; all zero when the library loads.
// One set for the library: it tracks one display object at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/windowing.h"

class TBrowserForm;
class TMainForm;

// The record registered with the host, 44 bytes, little-endian, no gaps:
//    0  2  RecordSize (44)        2  2  reserved, never written
//    4  4  LibraryPath            8  4  CallbackName ("ObjNotifications")
//   12 16  ObjectBounds: left, top, right, bottom
//   28  4  reserved, 0           32  4  reserved, 0
//   36  2  reserved, 0           38  2  reserved, never written
//   40  4  reserved, 0
#pragma pack(push, 1)
struct TRegistrationRecord {
  uint16_t RecordSize;
  uint16_t Reserved2;
  uint32_t LibraryPath;
  uint32_t CallbackName;
  int32_t Left, Top, Right, Bottom;
  uint32_t Reserved28;
  uint32_t Reserved32;
  uint16_t Reserved36;
  uint16_t Reserved38;
  uint32_t Reserved40;
};
#pragma pack(pop)
static_assert(sizeof(TRegistrationRecord) == 44);
static_assert(offsetof(TRegistrationRecord, LibraryPath) == 4);
static_assert(offsetof(TRegistrationRecord, CallbackName) == 8);
static_assert(offsetof(TRegistrationRecord, Left) == 12);
static_assert(offsetof(TRegistrationRecord, Bottom) == 24);
static_assert(offsetof(TRegistrationRecord, Reserved28) == 28);
static_assert(offsetof(TRegistrationRecord, Reserved36) == 36);
static_assert(offsetof(TRegistrationRecord, Reserved40) == 40);

// The host's record passed to ObjNotifications; only two fields are read.
struct TNotifyRecord {
  uint32_t Unused0;
  uint32_t ReplyParam;  // sent back as the lParam of UCDM_NOTIFYDONE
  uint32_t Unused8;
  uint32_t ObjectWindow;
};

constexpr uint32_t UCDM_REGISTEROBJECT = 0x6000;
constexpr uint32_t UCDM_NOTIFYDONE = 0x6001;

enum TNotification : uint16_t { ObjAttach = 0, ObjErase = 1, ObjQuery = 2, ObjClose = 9 };

// The module's host state, one object.
struct THostState {
  TWindowHandle HostWindow = 0;
  TMainForm* HostingForm = nullptr;
  uint8_t ObjectShown = 0;
  // The form the latest ObjAttach put on screen, while ObjectShown is 1:
  // when it goes, however it goes, nothing is shown any more.
  TMainForm* AttachedForm = nullptr;
  TRegistrationRecord RegistrationRecord = {};
  std::string ModulePath;
  // The form whose control is loading, while a display runs its load. Only
  // one load runs at a time: a display that arrives during one (from a
  // message processed between interlace passes) is refused.
  TMainForm* LoadingForm = nullptr;
  // Displays begun since the library was loaded.
  uint32_t DisplaysBegun = 0;
  // The browser-rule family's form whose load runs (host/browser/gif_slots.h): no
  // display of either family starts during it.
  TBrowserForm* LoadingBrowserForm = nullptr;

  // A load of either family runs.
  bool LoadRunning() const { return LoadingForm != nullptr || LoadingBrowserForm != nullptr; }
};
extern THostState HostState;

// Marks a form's load as the one in progress (in mark) for as long as the
// scope lasts, however the load ends.
template <typename Form>
class TLoadingMark {
 public:
  TLoadingMark(Form*& mark, Form& form) : mark_(mark) { mark_ = &form; }
  ~TLoadingMark() { mark_ = nullptr; }
  TLoadingMark(const TLoadingMark&) = delete;
  TLoadingMark& operator=(const TLoadingMark&) = delete;

 private:
  Form*& mark_;
};

// Fills the record that registers an object with the host: the library at
// library_path (which must outlive the registration), whose export named
// callback_name the host calls for it, over bounds. The two fields never
// written are left as they are.
inline void FillRegistration(TRegistrationRecord& r, const std::string& library_path, const char* callback_name,
                             const TRect& bounds) {
  r.RecordSize = sizeof(TRegistrationRecord);
  r.LibraryPath = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(library_path.c_str()));
  r.CallbackName = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(callback_name));
  r.Left = bounds.Left;
  r.Top = bounds.Top;
  r.Right = bounds.Right;
  r.Bottom = bounds.Bottom;
  r.Reserved28 = 0;
  r.Reserved32 = 0;
  r.Reserved36 = 0;
  r.Reserved40 = 0;
}
