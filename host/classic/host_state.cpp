/*
 * Defines the one HostState that the classic exports and forms share.
 */
#include "host/classic/host_state.h"

THostState HostState;
