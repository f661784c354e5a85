// String results: made here, freed by Char_Destroy as the same kind of array.

#include "hvxCAPIFamilies.h"
#include "hvxtkKXServiceLayerCAPI.h"

char* hvx::internal::NewString(const std::string& text)
{
    char* result = new char[text.size() + 1];
    std::memcpy(result, text.data(), text.size());
    result[text.size()] = '\0';
    return result;
}

char* hvx::internal::NewBytes(const std::string& bytes)
{
    // new char[0] is a valid, distinct array: an empty result is never null.
    char* result = new char[bytes.size()];
    std::memcpy(result, bytes.data(), bytes.size());
    return result;
}

extern "C" void Char_Destroy(char** text)
{
    if (text && *text) {
        delete[] *text;
        *text = nullptr;
    }
}
