/*
 * Turns a thrown load error into a value; handlers are tried in order, and only the EGif one fills
 * in the fault.
 */
#include "tools/play/load_error.h"

#include <exception>

std::optional<LoadError> CatchLoadError(const std::function<void()>& load) {
  try {
    load();
  } catch (const EGif& e) {
    return LoadError{e.Message(), e.Kind(), e.GifKind()};
  } catch (const Exception& e) {
    return LoadError{e.Message(), e.Kind(), std::nullopt};
  } catch (const std::exception& e) {
    return LoadError{e.what(), ErrorKind::Other, std::nullopt};
  }
  return std::nullopt;
}
