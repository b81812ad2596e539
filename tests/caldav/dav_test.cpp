// WebDAV's XML answers: namespaces by URI whatever their prefixes, properties of failed
// propstats left out, no document type (and so no entity) accepted.
#include "caldav/Dav.h"
#include "caldav/Discovery.h"

#include <gtest/gtest.h>

namespace {

using caldav::kCalDav;
using caldav::kDav;

// The element names repeat across namespaces on purpose: getetag occurs once under DAV:, the
// default namespace here, and once under urn:example:other. A lookup that matched local names
// alone, or relied on a D: or C: prefix, would fail on this text.
TEST(Multistatus, ReadsNamespacesNotPrefixes) {
    const QByteArray answer = R"(<?xml version="1.0"?>
<multistatus xmlns="DAV:" xmlns:x="urn:ietf:params:xml:ns:caldav" xmlns:other="urn:example:other">
 <response><href>/alice/cal/a%20b.ics</href>
  <propstat><prop><getetag>"1"</getetag><x:calendar-data>BEGIN:VCALENDAR</x:calendar-data>
   <other:getetag>not this one</other:getetag></prop><status>HTTP/1.1 200 OK</status></propstat>
  <propstat><prop><displayname/></prop><status>HTTP/1.1 404 Not Found</status></propstat>
 </response>
 <response><href>https://dav.example.org/alice/cal/gone%40x.ics</href><status>HTTP/1.1 404 Not Found</status></response>
 <response><href>http%3A//127.0.0.1%3A8000/user/calendars/x/</href><status>HTTP/1.1 404 Not Found</status></response>
 <sync-token>http://example/sync/2</sync-token>
</multistatus>)";
    QString error;
    std::optional<caldav::Multistatus> parsed = caldav::parseMultistatus(answer, &error);
    ASSERT_TRUE(parsed) << error.toStdString();
    EXPECT_EQ(parsed->syncToken, QStringLiteral("http://example/sync/2"));
    // ASSERT, not EXPECT: the lines below index responses 0 to 2, which a shorter list would not
    // have.
    ASSERT_EQ(parsed->responses.size(), 3u);
    const caldav::DavResponse& first = parsed->responses[0];
    // Hrefs come back percent-decoded, so %20 is a space here; they have to be encoded again
    // before going into a request.
    EXPECT_EQ(first.href, QStringLiteral("/alice/cal/a b.ics"));
    ASSERT_TRUE(first.prop(kDav, QStringLiteral("getetag")));
    // The quotes belong to the ETag's value and are kept. The getetag of the other namespace
    // follows in the same prop and must not replace this text.
    EXPECT_EQ(first.prop(kDav, QStringLiteral("getetag"))->text, QStringLiteral("\"1\""));
    EXPECT_TRUE(first.prop(kCalDav, QStringLiteral("calendar-data")));
    // The displayname element is in the answer, but its propstat says 404, so looking it up finds
    // nothing.
    EXPECT_FALSE(first.prop(kDav, QStringLiteral("displayname")));
    // A full address is cut down to its path, which makes it comparable with the path-only href
    // above; %40 becomes @.
    EXPECT_EQ(parsed->responses[1].href, QStringLiteral("/alice/cal/gone@x.ics"));
    // This status stands directly in the response, with no propstat around it: the resource itself
    // is gone, not one property.
    EXPECT_EQ(parsed->responses[1].status, 404);
    // A whole address with its ':' encoded too (Xandikos, for a collection itself).
    EXPECT_EQ(parsed->responses[2].href, QStringLiteral("/user/calendars/x/"));
}

TEST(Login, BasicCredentialsAreUtf8) {
    // RFC 7617's own example, and a password beyond Latin-1.
    EXPECT_EQ(caldav::basicAuthorization(QStringLiteral("Aladdin"), QStringLiteral("open sesame")),
              QByteArray("Basic QWxhZGRpbjpvcGVuIHNlc2FtZQ=="));
    // mid(6) drops "Basic " (five letters and a space) to leave the Base64 part. The expected
    // literal is split before 2027 because a hex escape takes all the hex digits that follow: \x81
    // and 2027 in one literal would be read as a single number.
    EXPECT_EQ(QByteArray::fromBase64(caldav::basicAuthorization(QStringLiteral("alice"),
                                                                QStringLiteral("日历密码2027"))
                                         .mid(6)),
              QByteArray("alice:\xe6\x97\xa5\xe5\x8e\x86\xe5\xaf\x86\xe7\xa0\x81"
                         "2027"));
}

// The scheme counts in either letter case, after another challenge on the same line, or on a line
// of its own. The word Basic inside a quoted realm or nonce is not a scheme, so a plain text
// search would get the fifth row wrong.
TEST(Login, BasicIsFoundAmongChallenges) {
    const std::pair<const char*, bool> cases[] = {
        {"Basic realm=\"Radicale - Password Required\"", true},
        {"basic realm=\"x\", charset=\"UTF-8\"", true},
        {"Digest realm=\"x\", nonce=\"abc\", qop=\"auth\", Basic realm=\"x\"", true},
        {"Digest realm=\"x\"\nBasic realm=\"x\"", true}, // two header lines
        {"Digest realm=\"Basic\", nonce=\"basic\"", false},
        {"Bearer realm=\"x\"", false},
        {"", false},
    };
    for (const auto& [challenge, basic] : cases)
        EXPECT_EQ(caldav::offersBasic(challenge), basic) << challenge;
}

// The texts fail at different stages: a document type, an entity nobody declared, a root in
// another namespace, elements left open, and no text at all.
TEST(Multistatus, RefusesWhatIsNotOne) {
    const QByteArray cases[] = {
        // An external entity would read a file of this machine into the answer.
        R"(<?xml version="1.0"?><!DOCTYPE m [<!ENTITY e SYSTEM "file:///etc/passwd">]>
<multistatus xmlns="DAV:"><response><href>&e;</href></response></multistatus>)",
        R"(<multistatus xmlns="DAV:"><response><href>&undeclared;</href></response></multistatus>)",
        R"(<multistatus xmlns="urn:not-dav"></multistatus>)",
        R"(<multistatus xmlns="DAV:"><response>)",
        "",
    };
    for (const QByteArray& text : cases) {
        // Declared inside the loop, so a message left by an earlier text cannot satisfy the check
        // for this one.
        QString error;
        EXPECT_FALSE(caldav::parseMultistatus(text, &error)) << text.toStdString();
        EXPECT_FALSE(error.isEmpty());
    }
}

// The path holds characters special to XML (& and <) and a space, which a URL cannot hold. Reading
// the body back as XML and then percent-decoding the href checks both layers without fixing how
// either is spelled.
TEST(Multistatus, RequestBodiesEscapeHrefs) {
    QByteArray body = caldav::multigetBody({QStringLiteral("/cal/a&b <c>.ics")});
    QString error;
    std::optional<caldav::XmlNode> root = caldav::parseXml(body, &error);
    ASSERT_TRUE(root) << error.toStdString();
    EXPECT_EQ(root->ns, kCalDav);
    const caldav::XmlNode* href = root->child(kDav, QStringLiteral("href"));
    // Guards the dereference below.
    ASSERT_TRUE(href);
    EXPECT_EQ(QUrl::fromPercentEncoding(href->text.toUtf8()), QStringLiteral("/cal/a&b <c>.ics"));
}

// Eight digits lose their last two, the opacity, so #FF2968FF gives #ff2968. Spaces around the
// value are dropped and letters lowered. A colour name or a wrong number of digits gives an empty
// string, not a guess.
TEST(CalendarColour, AppleFormsToSixDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"#FF2968FF", "#ff2968"}, {"#1BADF8", "#1badf8"},
        {" #1badf8 ", "#1badf8"}, {"red", ""},
        {"#12345", ""},           {"", ""},
    };
    for (const auto& [given, wanted] : cases)
        EXPECT_EQ(caldav::colourOf(QString::fromLatin1(given)), QString::fromLatin1(wanted))
            << given;
}

} // namespace
