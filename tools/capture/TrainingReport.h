#pragma once

// The training report: a picture of the loss curves, a stretch of the validation signal with the
// gear's output and the model's overlaid, and the spectra of both.

#include <juce_core/juce_core.h>

#include "training/CaptureTraining.h"

namespace rigforge::capture
{
/** Writes the report as a PNG; a UsageError (exit 2) when the file cannot be written. */
void writeTrainingReport (const juce::File& file, const training::CaptureTrainingResult& result, const training::AlignedCapture& capture);
} // namespace rigforge::capture
