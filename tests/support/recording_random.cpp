// recording_random.cpp - the layer's real random generator, compiled under another
// name for GetRandomValue so that the recording layer can count the calls and pass
// them on.
#define GetRandomValue RecordedRealGetRandomValue
#include "../../raylib/common/random.cpp"
