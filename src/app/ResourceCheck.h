// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// Test builds only: with TAVLIN_TEST_REPORT_RESOURCES set in the environment, the program
// says on standard output where it found its resources and whether its help book and
// pictures load, and ends there, so an install can be checked without a display.
namespace ResourceCheck {

// True when the report was asked for and written; status is then the exit status (0 when the
// help book and every picture loaded).
bool RunIfAsked(int& status);

}
