// The store and recall procedures of the channel, patch, EQ, dynamics, effect and head-amp libraries.
#pragma once

#include "console/console_global.h"
#include "console/engine/enginetypes.h"

// Run by the library store (CCollectionBase::RunStoreProc/RunRecallProc) on the thread of the
// store or recall, under the console memory API's lock, with the record of the entry in progress
// (number 0xFFFF: the data come from rec->buffer). They have no failure path.
namespace NS_Procs {

#define KALO_STORE_PROC(name) KALO_CONSOLE_EXPORT void name(CElement **e, LibParamRec *r, std::uint32_t flags);
KALO_STORE_PROC(InChPreStoreProc)
KALO_STORE_PROC(OutChPreStoreProc)
KALO_STORE_PROC(OutEQPreStoreProc)
KALO_STORE_PROC(CompPreStoreProc)
KALO_STORE_PROC(EffectPreStoreProc)
KALO_STORE_PROC(HAPreStoreProc)
KALO_STORE_PROC(MIDIRemotePreStoreProc)
#undef KALO_STORE_PROC

#define KALO_RECALL_PROC(name) \
    KALO_CONSOLE_EXPORT void name(CElement **e, LibParamRec *r, std::uint32_t flags, bool undo, bool fromRecall);
KALO_RECALL_PROC(InChPreRecallProc)
KALO_RECALL_PROC(OutChPreRecallProc)
KALO_RECALL_PROC(HAPreRecallProc)
KALO_RECALL_PROC(SetupPreRecallProc)
KALO_RECALL_PROC(InPatchPostRecallProc)
KALO_RECALL_PROC(OutPatchPostRecallProc)
KALO_RECALL_PROC(InChPostRecallProc)
KALO_RECALL_PROC(OutChPostRecallProc)
KALO_RECALL_PROC(OutEQPostRecallProc)
KALO_RECALL_PROC(EffectPostRecallProc)
KALO_RECALL_PROC(HAPostRecallProc)
KALO_RECALL_PROC(TCEventPostRecallProc)
KALO_RECALL_PROC(InEQColPostRecallProc)
KALO_RECALL_PROC(MixEQColPostRecallProc)
KALO_RECALL_PROC(MatrixEQColPostRecallProc)
KALO_RECALL_PROC(StereoEQColPostRecallProc)
KALO_RECALL_PROC(EffectColPostRecallProc)
#undef KALO_RECALL_PROC

// Records in kBackupEffectDst, per effect unit and output side, the first input that takes it.
KALO_CONSOLE_EXPORT void SetEffectDst(CElement **e);
// Writes every value of `source` (or of `alternative` where the source holds 0) into `destination`.
KALO_CONSOLE_EXPORT void SetBackupSrc(CElement **e, std::uint32_t source, std::uint32_t alternative,
                                      std::uint32_t destination, std::uint32_t flags);

} // namespace NS_Procs
