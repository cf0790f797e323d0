#include "setup_diag/adapter/adapter_layer_state.h"

AdapterLayerState adapterLayer = {};
