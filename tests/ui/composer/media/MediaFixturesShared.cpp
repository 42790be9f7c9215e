// The media fixtures of the player tests, built into these tests as well.
#include "../../media/MediaFixtures.cpp"
