// The members of the file search that both builds share; listing a folder is
// the system's part (hvxPath.cpp, windows/hvxFileFindWin.cpp).

#include "hvxPath.h"

// --- FileFindA ---

FileFindA::FileFindA(IFoundFileReceiverA* receiver, const std::string& folder, const std::string& pattern,
                     unsigned int maxDepth)
    : m_receiver(receiver), m_folder(folder), m_pattern(pattern), m_maxDepth(maxDepth)
{
}

// The search starts from WorkingDir(); in the POSIX build that is empty when getcwd fails or the
// folder needs more than 2048 bytes, and an empty folder name makes opendir fail, so nothing is
// reported.
FileFindA::FileFindA(IFoundFileReceiverA* receiver, const std::string& pattern, unsigned int maxDepth)
    : FileFindA(receiver, WorkingDir(), pattern, maxDepth)
{
}

// Call again to search again; the search keeps no state between runs apart from the receiver's
// own.
void FileFindA::Search()
{
    // Depth 0 with descend set: the POSIX FindFilesInFolder first reports the folder's own
    // matching files, then walks its subfolders the same way.
    FindFilesInFolder(m_folder, m_pattern, 0, true);
}

// --- FileFindW ---

FileFindW::FileFindW(IFoundFileReceiverW* receiver, const std::wstring& folder, const std::wstring& pattern,
                     unsigned int maxDepth)
    : m_receiver(receiver), m_folder(folder), m_pattern(pattern), m_maxDepth(maxDepth)
{
}

// FileFindW::WorkingDir in the POSIX build always returns empty text.
FileFindW::FileFindW(IFoundFileReceiverW* receiver, const std::wstring& pattern, unsigned int maxDepth)
    : FileFindW(receiver, WorkingDir(), pattern, maxDepth)
{
}

void FileFindW::Search()
{
    // In the POSIX build, FindFilesInFolder for wide text does nothing, so this reports no files.
    FindFilesInFolder(m_folder, m_pattern, 0, true);
}
