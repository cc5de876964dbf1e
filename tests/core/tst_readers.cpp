// The database reader against the one it replaced (tinyxml2's document, then the tree built
// from it) on the forms of markup that the old parser let through in its own way: both must
// build the same tree or refuse the file with the same messages. The fuzz target
// fuzz_readers does the same on whatever it makes up.

#include "comparereaders.h"
#include "testsupport.h"

#include <memory>

// Each row is one piece of markup, written to a file and handed to readersDiffer, which returns an
// empty string when both readers agree. A row states no expected tree: whether its markup is
// accepted or refused does not matter, only that both readers do the same.
class TestReaders : public QObject
{
    Q_OBJECT

private slots:
    // Qt calls this before each row and cleanup after it, so a file left by one row cannot reach
    // the next.
    void init() { workspace = std::make_unique<Workspace>(); }
    void cleanup() { workspace.reset(); }

    void sameAsBefore_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // A plain literal turns into a QByteArray that ends at its first NUL, so rows with a NUL
        // inside must pass a QByteArray with its length.
        const auto row = [](const char* name, const QByteArray& bytes) {
            QTest::newRow(name) << bytes;
        };
        // Opens task elements inside one another and closes them all: nested(2) gives n0 around
        // n1, followed by two end tags. The ids differ, so no level repeats another's id.
        const auto nested = [](int levels) {
            QByteArray open, close;
            for (int i = 0; i < levels; ++i) {
                open += "<task id=\"n" + QByteArray::number(i) + "\">";
                close.prepend("</task>");
            }
            return open + close;
        };
        row("every field", "<task name=\"r\"><task name=\"a\" id=\"i\" text=\"t&lt;&gt;&quot;"
                           "&apos;&amp;\" view=\"v\" time=\"1.5\" cost=\"3\" flags=\"7\"/></task>");
        row("white space before names", "< task name=\"r\">< task id=\"a\" ></ task>\n\t</task >");
        row("end tag closed in itself",
            "<task name=\"r\"></task id=\"x\"/><task id=\"a\"/></task>");
        row("end tag with attributes", "<task name=\"r\"><task id=\"a\"></task b=\"1\"></task>");
        // &foo; is none of the five entities that XML predefines, &#; has no digits and &bar has
        // no semicolon. With &amp; among them, a reader must also get back in step after a
        // failure.
        row("unknown entity after a shorter one",
            "<task name=\"r\"><task id=\"a\" text=\"&amp;&foo;x&amp;&#;&bar\"/></task>");
        // Read backwards, the digits end at the x or # nearest to them, so &#xx41; gives 0x41 and
        // &##66; gives 66. 4e2d in hexadecimal and 20013 in decimal are the same character.
        row("character references read back from the semicolon",
            "<task name=\"r\"><task id=\"a\" "
            "text=\"&#xx41;&##66;&#x4e2d;&#20013;&#X41;\"/></task>");
        row("references that end the value",
            "<task name=\"r\"><task id=\"a\" text=\"ab&#0;cd\"/><task id=\"b\" name=\"x&#x;y\"/>"
            "<task id=\"c\" text=\"a&#\"/></task>");
        // 0x110000 is one past the last Unicode code point and 0xD800 is half of a surrogate pair.
        // The two long numbers do not fit in 32 bits, so a sum that wraps could pass for a valid
        // character.
        row("references out of range",
            "<task name=\"r\"><task id=\"a\" text=\"&#x110000;&#x200000;&#99999999999;"
            "&#xFFFFFFFFFF;&#xD800;\"/></task>");
        row("line ends", "<task name=\"r\">\r\n<task id=\"a\" text=\"1\r\n2\r3\n\r4\n\n5\r\"/>"
                         "\r</task>\r\n");
        row("numbers",
            "<task name=\"r\"><task id=\"a\" time=\" 1.5e2x\" cost=\"0x1f\" flags=\"1f\"/>"
            "<task id=\"b\" time=\"x\" cost=\"-0x1\" flags=\"zz\"/><task id=\"c\" "
            "time=\"&#49;\" cost=\" 0X7fffffff\" flags=\"101\"/><task id=\"d\" "
            "cost=\"0x\" flags=\" 3\"/></task>");
        row("98 levels", nested(98));
        row("99 levels", nested(99));
        row("an empty element 99 deep", nested(98)
                                            .replace("<task id=\"n97\">", "<task id=\"n97\"/>")
                                            .replace("</task></task>", "</task>"));
        row("declarations first", "<?xml version=\"1.0\"?><?other?>\n<task name=\"r\"/>");
        row("declaration after a comment", "<!-- c --><?xml version=\"1.0\"?><task name=\"r\"/>");
        row("declaration inside", "<task name=\"r\"><?xml?></task>");
        row("declaration after the element", "<task name=\"r\"/><?xml?>");
        row("stray end tag on the top", "<task name=\"r\"/></task><task/>");
        row("byte order mark after white space", "  \xEF\xBB\xBF<task name=\"r\"/>");
        row("byte order mark later", "<task name=\"r\"/>\xEF\xBB\xBF");
        row("markup of no content", "<!DOCTYPE x><task name=\"r\"><!x><![CDATA[c]]>t</task>"
                                    "<!-- after -->\n");
        // The first '>' belongs to the ENTITY inside the brackets; a reader that ends the markup
        // there is left with "]>" as text on the top level.
        row("markup that closes early", "<!DOCTYPE x [<!ENTITY a \"b\">]><task name=\"r\"/>");
        row("character data on the top", "<![CDATA[x]]><task name=\"r\"/>");
        row("text on the top", "x<task name=\"r\"/>");
        row("text ends at a last '<'", "<task name=\"r\">x<");
        row("open tag at the end", "<task name=\"r\">");
        row("unclosed", "<task name=\"r\"><task id=\"a\">");
        row("mismatched", "<task name=\"r\"></tusk>");
        row("attribute given twice", "<task name=\"r\"><task id=\"a\" id=\"b\"/></task>");
        row("attribute without a value", "<task name=\"r\"><task id/></task>");
        row("names of every kind", "<task name=\"r\"><task.x id=\"a\"/><task id=\"b\" ::=\"1\" "
                                   "_a-1.2=\"x\" \xC3\xA9=\"y\"/></task>");
        row("quotes and '<' in values",
            "<task name='a<b\"c'><task id='x\"y' text=\"a'b\"/></task>");
        row("NUL after the element", QByteArray("<task name=\"r\"/>\0 ", 17));
        row("NUL in a value", QByteArray("<task name=\"r\0\"/>", 17));
        // Each value holds a sequence that lacks its last byte: C3 of two, E2 82 of three, F0 9F
        // 98 of four. The second is cut off by an entity, not by the end of the value.
        row("invalid UTF-8",
            "<task name=\"\xC3\"><task id=\"\xE2\x82&amp;\" text=\"\xF0\x9F\x98\"/>"
            "</task>");
        row("empty", "");
        row("white space only", " \n\t ");
        row("two top elements", "<task name=\"a\"/><task name=\"b\"/>");
        row("top element of another name",
            "<notes name=\"n\"><task id=\"a\"/><link with=\"a\"/></notes>");
        row("notes below other elements are not read",
            "<task name=\"r\"><group><task id=\"hidden\"/></group><task id=\"a\"><link with=\"a\">"
            "<task id=\"in-link\"/></link></task></task>");
        // Note c links to a note before it, to an id that does not exist, to nothing and to
        // itself; the last link, directly below the top element, points at a nested note.
        row("links", "<task name=\"r\"><task id=\"a\"><task id=\"b\"/></task><task id=\"c\">"
                     "<link with=\"a\"/><link with=\"nowhere\"/><link/><link with=\"c\"/></task>"
                     "<link with=\"b\"/></task>");
        row("ids taken twice, with links",
            "<task name=\"r\"><task id=\"a\"><link with=\"b\"/></task><task id=\"b\"/>"
            "<task id=\"a\" name=\"second\"><task id=\"c\"/></task><task name=\"\"/>"
            "<link/></task>");
        row("merge conflict marker", "<task name=\"r\"><task id=\"a\" text=\"x\n<<<<<<< HEAD\ny\"/>"
                                     "</task>");
        row("marker at the last byte", "<task name=\"r\"/>\n>>>>>>>");
    }
    void sameAsBefore()
    {
        QFETCH(QByteArray, bytes);
        QFile file("db.xml");
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
        // Closing empties QFile's buffer; the readers open the file by name and would otherwise
        // miss bytes still held in memory.
        file.close();
        const QString difference = readersDiffer("db.xml");
        QVERIFY2(difference.isEmpty(), qPrintable("The readers differ in " + difference));
    }

private:
    std::unique_ptr<Workspace> workspace;
};

QTEST_GUILESS_MAIN(TestReaders)
#include "tst_readers.moc"
