/*
 * Reads an XML update manifest, picks one application entry in it by GUID and reads that entry's
 * fields. LoadFile and Parse replace the whole document and forget the chosen entry, so
 * SelectEntry must run after each load. Until it succeeds, every getter sees a null entry and
 * returns an empty string or nullopt. Each getter reaches its element through Path, which walks
 * first-child elements by name from the chosen entry.
 */
#include "updater/AppDescriptor.h"

#include "updater/UrlPaths.h"
#include "updater/VersionText.h"

namespace tavo {

namespace {

char LowerAscii(char c)
{
    // Only A to Z are folded; every other byte, including UTF-8 bytes, passes unchanged, so
    // non-ASCII case differences count as unequal.
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringAsciiCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i]))
            return false;
    }
    return true;
}

bool IsTrueAttribute(const char* value)
{
    if (!value)
        return false;
    std::string v(value);
    // "TRUE" and "Yes" pass, but " true" with a space or "2" does not; a missing attribute is
    // false.
    return EqualsIgnoringAsciiCase(v, "true") || EqualsIgnoringAsciiCase(v, "yes") || v == "1";
}

} // namespace

CAppDescriptor::CAppDescriptor(std::string manifestUrl)
    : m_doc(true, tinyxml2::COLLAPSE_WHITESPACE), m_manifestUrl(std::move(manifestUrl))
{
}

bool CAppDescriptor::LoadFile(const std::string& path)
{
    // m_app points into m_doc, which the load replaces, so it must be cleared first.
    m_app = nullptr;
    m_found = false;
    return m_doc.LoadFile(path.c_str()) == tinyxml2::XML_SUCCESS;
}

bool CAppDescriptor::Parse(const std::string& xml)
{
    m_app = nullptr;
    m_found = false;
    return m_doc.Parse(xml.data(), xml.size()) == tinyxml2::XML_SUCCESS;
}

bool CAppDescriptor::SelectEntry(const std::string& guid)
{
    m_app = nullptr;
    m_found = false;
    const tinyxml2::XMLElement* root = m_doc.FirstChildElement("Novaro");
    if (!root)
        return false;
    for (const auto* e = root->FirstChildElement("Application"); e; e = e->NextSiblingElement()) {
        const auto* g = e->FirstChildElement("GUID");
        const char* text = g ? g->GetText() : nullptr;
        if (text && EqualsIgnoringAsciiCase(text, guid)) {
            m_app = e;
            m_found = true;
            break;
        }
    }
    return m_found;
}

const tinyxml2::XMLElement* CAppDescriptor::Path(std::initializer_list<const char*> names) const
{
    // An empty list returns the entry itself; any missing step, or no chosen entry, gives nullptr.
    const tinyxml2::XMLElement* e = m_app;
    for (const char* name : names) {
        if (!e)
            return nullptr;
        e = e->FirstChildElement(name);
    }
    return e;
}

std::string CAppDescriptor::Title() const
{
    const auto* e = Path({"Title"});
    const char* text = e ? e->GetText() : nullptr;
    return text ? text : "";
}

std::optional<UpdateVersion> CAppDescriptor::Version() const
{
    const auto* e = Path({"Version", "VerNo"});
    const char* text = e ? e->GetText() : nullptr;
    if (!text)
        return std::nullopt;
    const char* seps = e->Attribute("Separator");
    // A missing Separator attribute is passed on as an empty string.
    return ParseVersionText(text, seps ? seps : "");
}

std::optional<std::string> CAppDescriptor::InstallerUrl() const
{
    const auto* e = Path({"Output", "URL"});
    const char* text = e ? e->GetText() : nullptr;
    if (!text)
        return std::nullopt;
    std::string url(text);
    // A relative URL is resolved only when the manifest URL is known; otherwise the text is taken
    // as it stands.
    if (IsTrueAttribute(e->Attribute("relative")) && !m_manifestUrl.empty())
        return ResolveRelativeUrl(m_manifestUrl, url);
    if (url.size() > kMaxUrlLength)
        return std::nullopt;
    return url;
}

std::optional<std::uint64_t> CAppDescriptor::InstallerSize() const
{
    const auto* e = Path({"Output", "Size"});
    const char* text = e ? e->GetText() : nullptr;
    // Empty text is refused here; a sign, space or other non-digit is refused in the loop.
    if (!text || !*text)
        return std::nullopt;
    std::uint64_t size = 0;
    for (const char* p = text; *p; ++p) {
        if (*p < '0' || *p > '9')
            return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(*p - '0');
        // Refuses when size * 10 + digit would pass UINT64_MAX: for "18446744073709551616" the
        // last step has size 1844674407370955161 and limit (UINT64_MAX - 6) / 10 =
        // 1844674407370955160, so nullopt.
        if (size > (UINT64_MAX - digit) / 10)
            return std::nullopt;
        size = size * 10 + digit;
    }
    return size;
}

std::string CAppDescriptor::InstallerSignature() const
{
    const auto* e = Path({"Output", "Signature"});
    const char* text = e ? e->GetText() : nullptr;
    return text ? text : "";
}

} // namespace tavo
