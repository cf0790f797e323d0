// Placeholder until the virtual DOS lands.
