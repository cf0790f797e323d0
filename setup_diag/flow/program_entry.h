// Parvolin's entry, called by main once the platform is bound.
#pragma once

int ParvolinMain(int argc, char** argv);
