#include "logs/autolog_sampling.h"

// Placed fixes arrive here; the autolog store that keeps them comes with the log.
void SampleFix(float, float) {}
