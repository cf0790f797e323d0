#include "setup_diag/adapter/adapter_layer_state.h"

// The Responder's address stays "broadcast" until a test finds one, and
// then keeps the last one for the rest of the run.
AdapterLayerState adapterLayer = {
    .net = {.responderAddress = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
};
