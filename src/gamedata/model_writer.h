#pragma once
// The 3DI writer: a model in memory as the file the game and the editor read
// (the sample game's models and the tests' fixtures are written with it).
//
// Chunks go out in one fixed order: INFO, GHDR, USRP, MTRL, CTRL, MTRX, LGHT,
// OCCL, XREF, CDTA (CMDL, CVRT, CNRM, CFAC, BPLN, BVOL, COBJ, CXLT, then its
// other chunks), RDTA (one RLOD per present level: RMDL, VERT, INDX, STRP,
// ROBJ, PANM, then its other chunks; then RDTA's other chunks), and last the
// other top-level chunks, each as stored. A model read from a file written
// here writes back to the same bytes.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "gamedata/model.h"

namespace kav::gamedata {

// The file's bytes; nothing (with the reason) when a chunk would exceed the
// container's 24-bit size field.
std::optional<std::vector<std::uint8_t>> writeModelFile(const Model& model,
                                                        std::string* error = nullptr);

} // namespace kav::gamedata
