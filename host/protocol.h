// The host protocol both families speak: the record that registers a
// display object, the record of a notification and its acknowledgement,
// the message and notification codes, the exports' call convention, and the
// rule that one load runs at a time in the whole library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/exceptions.h"
#include "base/rect.h"

// The call convention of every export: the standard 32-bit Windows one.
#if defined(_WIN32)
#define GIFSTAGE_STDCALL __stdcall
#else
#define GIFSTAGE_STDCALL
#endif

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

// The host's record passed to a notification callback; only two fields are
// read.
struct TNotifyRecord {
  uint32_t Unused0;
  uint32_t ReplyParam;  // sent back as the lParam of UCDM_NOTIFYDONE
  uint32_t Unused8;
  uint32_t ObjectWindow;
};

constexpr uint32_t UCDM_REGISTEROBJECT = 0x6000;
constexpr uint32_t UCDM_NOTIFYDONE = 0x6001;

enum TNotification : uint16_t { ObjAttach = 0, ObjErase = 1, ObjQuery = 2, ObjClose = 9 };

// Fills the record that registers an object with the host: the library at
// library_path (which must outlive the registration), whose export named
// callback_name the host calls for it, over bounds. The two fields never
// written are left as they are.
void FillRegistration(TRegistrationRecord& r, const std::string& library_path, const char* callback_name,
                      const TRect& bounds);

// Tells the host that its erase or close of an object is done.
void NotifyDone(const TNotifyRecord& record);

// One load at a time in the library. A load processes the thread's
// messages between interlace passes, so that a long one does not freeze
// the piece, and a display of either family may arrive from one of them:
// it is refused, whichever family runs the load.
class ELoadRunning : public Exception {
 public:
  ELoadRunning() : Exception(ErrorKind::LoadRunning, MessageOf(ErrorKind::LoadRunning)) {}
};

// Raises ELoadRunning while a load of either family runs.
void RefuseWhileLoading();

// The library's record that a load runs, for as long as the object lasts.
class TLoadRunning {
 public:
  TLoadRunning();
  ~TLoadRunning();
  TLoadRunning(const TLoadRunning&) = delete;
  TLoadRunning& operator=(const TLoadRunning&) = delete;
};

// Marks form's load as the one that runs, for as long as the scope lasts,
// however the load ends: for the library (RefuseWhileLoading) and in mark,
// the family's own record of which of its forms loads. That record is a
// member of each family's state object, alike in both, because only the
// family whose form loads abandons the load (its window gone, an erase or
// close of that family); the refusal alone spans both.
template <typename Form>
class TLoadingMark {
 public:
  TLoadingMark(Form*& mark, Form& form) : mark_(mark) { mark_ = &form; }
  ~TLoadingMark() { mark_ = nullptr; }
  TLoadingMark(const TLoadingMark&) = delete;
  TLoadingMark& operator=(const TLoadingMark&) = delete;

 private:
  TLoadRunning running_;
  Form*& mark_;
};
