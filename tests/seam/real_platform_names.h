// The platform calls the fault seam stands in front of, and the names the
// real ones take beneath it. The real platform sources are compiled a second
// time with this file forced in first, so that every definition and every
// call among them takes the name below; the seam includes it around the
// platform headers to declare those real calls, and defines the calls under
// their own names. A call missing here, or renamed twice, fails to link.
//
// Included a first time, it renames; a second time, it ends the renaming.
#ifndef ZEPH_SEAM_RENAMING
#define ZEPH_SEAM_RENAMING

#define fullPathName realFullPathName
#define openOrCreate realOpenOrCreate
#define openOrCreateForReading realOpenOrCreateForReading
#define readBlock realReadBlock
#define writeBytes realWriteBytes
#define truncateAt realTruncateAt
#define closeFile realCloseFile
#define takeMemory realTakeMemory
#define startConsoleEvents realStartConsoleEvents
#define walkStack realWalkStack
#define writeStandardError realWriteStandardError

#else
#undef ZEPH_SEAM_RENAMING

#undef fullPathName
#undef openOrCreate
#undef openOrCreateForReading
#undef readBlock
#undef writeBytes
#undef truncateAt
#undef closeFile
#undef takeMemory
#undef startConsoleEvents
#undef walkStack
#undef writeStandardError

#endif
