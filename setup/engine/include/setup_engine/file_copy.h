#pragma once

#include <string>

#include "platform/win_types.h"

// Copies a file over its target; when that fails, clears the target's
// attributes (a read-only target refuses to be replaced) and copies once
// more. False when the second copy fails too. While a copy record runs, a
// copy that fails is noted as the record's fault and a file the copy made
// new is noted to be taken back.
bool CopyFileWithRetry(const std::u16string& source, const std::u16string& target);

// The record of the install's copy step: the files and folders it made new,
// and the first copy that failed (a full disk), so that a step that could
// not copy everything takes back what it made and says why.
void StartCopyRecord();
// A folder the step made (only while the record runs).
void NoteCreatedFolder(const std::u16string& folder);
// The Windows error of the first copy that failed, and its target;
// ERROR_SUCCESS when every copy held.
DWORD CopyFault();
// A later step of the install that could not write (the driver store, the
// spooler's driver files, a queue) notes a full disk here; other errors of
// those steps stay theirs to handle.
void NoteWriteFault(DWORD error);
const std::u16string& CopyFaultTarget();
// Deletes the files the step made new, then the folders it made (deepest
// first, only when empty), and ends the record. Files that were there
// before stay: the copy never takes an old file before the new one is whole.
void UndoRecordedCopies();
// Deletes the files the step made new outside `folder` only; the record
// runs on with the others.
void UndoRecordedCopiesOutside(const std::u16string& folder);
void EndCopyRecord();
