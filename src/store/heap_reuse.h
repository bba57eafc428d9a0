// How the programs hand freed heap memory back to the system.
#pragma once

namespace vantrel {

// Keeps freed heap memory for reuse instead of returning it to the system at once. Reading,
// importing or saving a list of 100,000 rows frees tens of megabytes; handed back, the next such
// step faults every page in again, which costs more than the step's own work. Called once, first
// thing in main.
void keepFreedHeapForReuse();

} // namespace vantrel
