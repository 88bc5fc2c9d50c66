/*
 * Builds the drive object for a model code. `CreateBoard` switches on each board class's own
 * `kModelCode`, and the `Make` template constructs that class from the same four arguments and
 * hands it back as a `CBoardInterface`. A code that no case matches falls to the default branch,
 * so the caller always gets a drive object and never null.
 */
#include "models/BoardFactory.h"
#include "models/BoardTavoRelaxis.h"
#include "models/BoardTavoSERVOVimaQ.h"
#include "models/BoardTavoSERVOVimaQADC.h"
#include "models/BoardTavoSERVOVimaQAll.h"
#include "models/BoardTavoSERVOVimaQAll60i.h"
#include "models/BoardTavoSERVOVimaQAllAbs.h"
#include "models/BoardTavoSERVOVimaQmini.h"
#include "models/BoardTavoSTEPVimaQ.h"
#include "models/BoardTavoSTEPVimaQAll.h"
#include "models/BoardTavoSTEPVimaQmini.h"

namespace tavo {

namespace {
// Each case differs only in the class named, so every board class must take (slave, comm, info,
// params) in its constructor or this stops compiling.
template <class Board>
std::unique_ptr<CBoardInterface> Make(std::uint8_t slave, CCommInterface& comm, const XBoardInfo* info,
                                      const CDefaultParam& params)
{
    return std::make_unique<Board>(slave, comm, info, params);
}
} // namespace

std::unique_ptr<CBoardInterface> CreateBoard(std::uint8_t modelCode, std::uint8_t slave, CCommInterface& comm,
                                             const XBoardInfo* info, const CDefaultParam& params)
{
    // The case labels are the classes' own `kModelCode` constants. Two classes sharing a code
    // would be duplicate case labels, a compile error, so each code maps to exactly one class.
    switch (modelCode) {
    case CBoardTavoSERVOVimaQADC::kModelCode:
        return Make<CBoardTavoSERVOVimaQADC>(slave, comm, info, params);
    case CBoardTavoRelaxis::kModelCode:
        return Make<CBoardTavoRelaxis>(slave, comm, info, params);
    case CBoardTavoSTEPVimaQ::kModelCode:
        return Make<CBoardTavoSTEPVimaQ>(slave, comm, info, params);
    case CBoardTavoSERVOVimaQAll::kModelCode:
        return Make<CBoardTavoSERVOVimaQAll>(slave, comm, info, params);
    case CBoardTavoSERVOVimaQAll60i::kModelCode:
        return Make<CBoardTavoSERVOVimaQAll60i>(slave, comm, info, params);
    case CBoardTavoSERVOVimaQAllAbs::kModelCode:
        return Make<CBoardTavoSERVOVimaQAllAbs>(slave, comm, info, params);
    case CBoardTavoSTEPVimaQAll::kModelCode:
        return Make<CBoardTavoSTEPVimaQAll>(slave, comm, info, params);
    case CBoardTavoSERVOVimaQmini::kModelCode:
        return Make<CBoardTavoSERVOVimaQmini>(slave, comm, info, params);
    case CBoardTavoSTEPVimaQmini::kModelCode:
        return Make<CBoardTavoSTEPVimaQmini>(slave, comm, info, params);
    default:
        // Unknown codes are treated as the first SERVO model.
        return Make<CBoardTavoSERVOVimaQ>(slave, comm, info, params);
    }
}

} // namespace tavo
