// Parvoset's entry, called by main once the platform is bound.
#pragma once

int ParvosetMain(int argc, char** argv);
