#pragma once

// True when the data module is connected and the grid editor exists, so that a
// screen's grid layout can be loaded and stored (not so in screen tests).
bool gridLayoutsAvailable();
