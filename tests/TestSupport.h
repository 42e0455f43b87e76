#pragma once
// Shared helpers for tests that drive the processor like a host.
#include "processor/PluginProcessor.h"
