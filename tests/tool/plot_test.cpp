// vantro plot: well-formed SVG, known directions at their pixels, labels
// that stay apart and inside the picture, and camera frames under the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <tuple>

#include "plot.h"
#include "support/lens_models.h"
#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::vantro_tool;

// A small XML checker: one root element, tags properly nested, attributes
// quoted, no stray '<' or '&' in text or attribute values.
std::string xml_problem(const std::string &doc)
{
    // The names of the elements still open, innermost last. The function returns the first problem
    // it meets, or an empty string for a well-formed document.
    std::vector<std::string> open;
    size_t i = 0, roots = 0;
    // Looks at the eight characters from the ampersand on, enough for the named entities and for a
    // number of up to five digits. The position check is needed because the search could also find
    // a later entity behind a bare ampersand.
    auto entity_ok = [&](size_t at) {
        static const std::regex entity("&(lt|gt|amp|quot|apos|#[0-9]+);");
        std::smatch m;
        std::string rest = doc.substr(at, 8);
        return std::regex_search(rest, m, entity) && m.position(0) == 0;
    };
    if (doc.rfind("<?xml", 0) == 0)
        i = doc.find("?>") + 2;
    while (i < doc.size()) {
        if (doc[i] != '<') {
            if (doc[i] == '&' && !entity_ok(i))
                return "bad entity at " + std::to_string(i);
            // Outside the root only white space is allowed. The cast matters because isspace is
            // not defined for negative values, which bytes of UTF-8 text can be as plain char.
            if (open.empty() && !std::isspace(static_cast<unsigned char>(doc[i])))
                return "text outside the root at " + std::to_string(i);
            ++i;
            continue;
        }
        // The first '>' is taken as the end of the tag, so one inside an attribute value has to be
        // written as an entity.
        size_t end = doc.find('>', i);
        if (end == std::string::npos)
            return "unclosed tag at " + std::to_string(i);
        std::string tag = doc.substr(i + 1, end - i - 1);
        if (tag.find('<') != std::string::npos)
            return "'<' inside a tag at " + std::to_string(i);
        if (tag[0] == '/') {
            // A closing tag must name the innermost open element exactly; this is what finds
            // elements that cross each other.
            if (open.empty() || open.back() != tag.substr(1))
                return "</" + tag.substr(1) + "> does not close " + (open.empty() ? "anything" : open.back());
            open.pop_back();
        } else {
            // An element closed by its own slash is never pushed on the stack. The slash is
            // removed first, as the pattern below has no place for it.
            bool empty = tag.back() == '/';
            if (empty)
                tag.pop_back();
            // A name followed by any number of name="value" pairs, each after white space. An
            // unquoted value such as a=1 makes the whole match fail.
            static const std::regex element(R"(([A-Za-z][\w:.-]*)((\s+[\w:.-]+="[^"<]*")*)\s*)");
            std::smatch m;
            if (!std::regex_match(tag, m, element))
                return "malformed tag <" + tag.substr(0, 60) + ">";
            // The count goes up only while nothing is open, so it counts elements at the top level
            // and not nested ones.
            if (open.empty() && ++roots > 1)
                return "second root element";
            if (!empty)
                open.push_back(m[1]);
        }
        i = end + 1;
    }
    // At the end the stack must be empty and exactly one root must have been seen; an empty
    // document therefore reports that it has no root.
    return open.empty() ? (roots == 1 ? "" : "no root element") : "unclosed <" + open.back() + ">";
}

TEST(ToolPlot, TheCheckerCatchesBrokenXml)
{
    // Later tests rely on the checker's empty answer, so it is shown to object as well. After this
    // good document, each of the others breaks one rule: crossed tags, an unquoted value, a bare
    // ampersand and two roots.
    EXPECT_EQ(xml_problem("<svg a=\"1\"><g/><text>x &amp; y</text></svg>"), "");
    EXPECT_NE(xml_problem("<svg><g></svg>"), "");
    EXPECT_NE(xml_problem("<svg a=1></svg>"), "");
    EXPECT_NE(xml_problem("<svg>a & b</svg>"), "");
    EXPECT_NE(xml_problem("<svg></svg><svg></svg>"), "");
}

// The attributes of every `name` element whose tag contains `must_contain`.
std::vector<std::map<std::string, std::string>> elements(const std::string &doc, const std::string &name,
                                                          const std::string &must_contain)
{
    std::vector<std::map<std::string, std::string>> found;
    static const std::regex attr(R"re(([\w:.-]+)="([^"]*)")re");
    // The space after the name keeps longer names with the same start from matching; it also means
    // that an element without attributes is not found.
    for (size_t i = doc.find("<" + name + " "); i != std::string::npos; i = doc.find("<" + name + " ", i + 1)) {
        std::string tag = doc.substr(i, doc.find('>', i) - i);
        // Callers give the attribute with its quotes, so data-pan="0" does not match a tag with
        // data-pan="30".
        if (tag.find(must_contain) == std::string::npos)
            continue;
        std::map<std::string, std::string> a;
        // Values are stored as written, with entities left as they are.
        for (std::sregex_iterator it(tag.begin(), tag.end(), attr), e; it != e; ++it)
            a[(*it)[1]] = (*it)[2];
        found.push_back(a);
    }
    return found;
}

// The model group's part of the document.
std::string group_of(const std::string &doc, const std::string &model)
{
    size_t b = doc.find("<g class=\"model\" data-model=\"" + model + "\"");
    // An empty string tells the caller that this model was not drawn; several tests check for just
    // that.
    if (b == std::string::npos)
        return "";
    // Ends at the first closing g tag, so the model's group must not hold a nested group.
    return doc.substr(b, doc.find("</g>", b) - b);
}

bool has_point(const std::string &points, const std::string &point)
{
    // The added spaces make the search match whole points: 960,540 is found neither in 1960,540
    // nor in 960,5401, and the first and last point need no special case.
    return (" " + points + " ").find(" " + point + " ") != std::string::npos;
}

// The camera shared by several tests. Each copies it before adding its own flags.
const std::vector<std::string> camera = {"plot", "--hfov", "60", "--vfov", "40", "--size", "1920x1080"};

TEST(ToolPlot, OneModelPutsKnownDirectionsAtTheirPixels)
{
    auto args = camera;
    args.insert(args.end(), {"--model", "rectilinear", "--mark", "10,5", "--mark", "170,0"});
    auto r = vantro_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(xml_problem(r.out), "");
    EXPECT_NE(r.out.find("<svg xmlns=\"http://www.w3.org/2000/svg\""), std::string::npos);
    std::string g = group_of(r.out, "rectilinear");
    ASSERT_FALSE(g.empty());
    // Asking for one model must leave out the others.
    EXPECT_EQ(group_of(r.out, "equidistant"), "");

    // Pan 0 and tilt 0 cross at the centre, pan 30 reaches the right edge on
    // the horizon and tilt 20 the top edge straight ahead.
    auto pan0 = elements(g, "polyline", "data-pan=\"0\"");
    auto pan30 = elements(g, "polyline", "data-pan=\"30\"");
    auto tilt0 = elements(g, "polyline", "data-tilt=\"0\"");
    auto tilt20 = elements(g, "polyline", "data-tilt=\"20\"");
    // These stop the test unless there is exactly one line of each kind, because the first element
    // is read below.
    ASSERT_EQ(pan0.size(), 1u);
    ASSERT_EQ(pan30.size(), 1u);
    ASSERT_EQ(tilt0.size(), 1u);
    ASSERT_EQ(tilt20.size(), 1u);
    EXPECT_TRUE(has_point(pan0[0]["points"], "960,540"));
    EXPECT_TRUE(has_point(tilt0[0]["points"], "960,540"));
    EXPECT_TRUE(has_point(pan30[0]["points"], "1920,540")) << pan30[0]["points"].substr(0, 200);
    EXPECT_TRUE(has_point(tilt20[0]["points"], "960,0"));
    // Pan 170 lies behind this camera: no line of it.
    EXPECT_TRUE(elements(g, "polyline", "data-pan=\"170\"").empty());

    auto marks = elements(r.out, "circle", "class=\"mark\"");
    ASSERT_EQ(marks.size(), 2u);
    // A black dot with a white outline shows on dark and light frames alike.
    EXPECT_EQ(marks[0]["fill"] + " " + marks[0]["stroke"], "black white");
    EXPECT_GT(std::stod(marks[0]["stroke-width"]), 0.0);
    EXPECT_EQ(marks[0]["data-pan"], "10");
    // Half the width is 30 degrees, so pan 10 lies tan 10 / tan 30 * 960 = 293 pixels right of
    // 960. The height is tan 5 / cos 10 / tan 20 * 540 = 132 pixels above 540, which gives 408.
    EXPECT_EQ(marks[0]["cx"], "1253");
    EXPECT_EQ(marks[0]["cy"], "408");
    // The angle goes through floats, so the attribute holds the text of 169.99998 rather than 170.
    // The mark is still drawn as an element although it lies behind the camera.
    EXPECT_EQ(marks[1]["data-off-axis"], vantro::test::f(169.99998f));
    EXPECT_NE(r.out.find("(170, 0) behind"), std::string::npos);
}

TEST(ToolPlot, AllThreeModelsByDefault)
{
    auto args = camera;
    args.insert(args.end(), {"--pan", "20", "--tilt", "-30", "--step", "15", "--rotation", "90"});
    auto r = vantro_tool(args);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(xml_problem(r.out), "");
    for (const vantro::test::LensModelCode &model : vantro::test::listed_lens_models) {
        const char *m = model.name;
        std::string g = group_of(r.out, m);
        ASSERT_FALSE(g.empty()) << m;
        // The camera's own pan and tilt lines cross at the centre under every
        // model and rotation.
        auto pan = elements(g, "polyline", "data-pan=\"15\"");
        EXPECT_FALSE(pan.empty()) << m;
        float sx, sy;
        // The library is set up with the same camera as the command line, so the expected point
        // comes from the library and not from numbers kept in the test.
        vantro_context *c = vantro_context_create_f();
        vantro_set_pantilt_f(c, 20, -30);
        vantro_set_horiz_fov_f(c, 60);
        vantro_set_vert_fov_f(c, 40);
        vantro_set_pic_rot(c, 90);
        vantro_set_projection_type(c, model.code);
        // Tilt -30 is a multiple of the 15 degree step, so the pan 15 line is expected to have a
        // point exactly there.
        vantro_ptz_to_screen(c, &sx, &sy, 15, -30);
        vantro_context_delete(c);
        char want[64];
        // Turns screen coordinates from -1 to 1 into pixels. The height is reversed because screen
        // values grow upwards and pixel rows downwards; 0, 0 becomes 960.00,540.00.
        std::snprintf(want, sizeof want, "%.2f,%.2f", (sx + 1.0) * 0.5 * 1920, (1.0 - sy) * 0.5 * 1080);
        std::string w(want);
        // Trailing zeros are dropped in the file.
        auto trim = [](std::string s) {
            // "1200.00" first becomes "1200." and then "1200", and "960.50" becomes "960.5". The
            // text has two decimals from the format above, so the zeros of a whole number are not
            // touched.
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        };
        size_t comma = w.find(',');
        w = trim(w.substr(0, comma)) + "," + trim(w.substr(comma + 1));
        bool found = false;
        // A line can be drawn in several pieces, and the point may be in any of them.
        for (auto &line : pan)
            found = found || has_point(line["points"], w);
        EXPECT_TRUE(found) << m << " " << w;
    }
    EXPECT_NE(r.out.find("pan grows to the right"), std::string::npos);
    EXPECT_NE(r.out.find("15\u00b0"), std::string::npos);
}

TEST(ToolPlot, OverviewLensCircleAndDirections)
{
    vantro::test::remove_file(vantro::test::rooted("/etc/vantro/ovra.conf"));  // the library's defaults
    auto r = vantro_tool({"plot", "--overview", "--size", "1920x1080", "--step", "30", "--mark", "90,1.3846154",
                          "--mark", "0,-90", "--mark", "45,-45"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(xml_problem(r.out), "");
    // 585 pixels from the centre are 99 degrees from the axis.
    auto circle = elements(r.out, "circle", "class=\"lens-circle\"");
    ASSERT_EQ(circle.size(), 1u);
    EXPECT_EQ(circle[0]["cx"], "960");
    EXPECT_EQ(circle[0]["cy"], "540");
    EXPECT_EQ(circle[0]["r"], "585");
    auto marks = elements(r.out, "circle", "class=\"mark\"");
    ASSERT_EQ(marks.size(), 3u);
    // The mark's tilt of 1.3846154 is 91.3846 degrees from the axis at -90, or 540 pixels at 585
    // pixels for 99 degrees, and pan 90 points to the right: 960 + 540 = 1500.
    EXPECT_EQ(marks[0]["cx"] + "," + marks[0]["cy"], "1500,540");
    // At tilt -90 the direction is the axis itself, so the mark falls on the centre.
    EXPECT_EQ(marks[1]["cx"] + "," + marks[1]["cy"], "960,540");
    EXPECT_EQ(marks[2]["cx"] + "," + marks[2]["cy"], "1148,352");
    // Every pan line starts at the axis, the circle's centre.
    std::string g = group_of(r.out, "overview");
    auto pans = elements(g, "polyline", "class=\"pan\"");
    // A step of 30 degrees divides the full turn into twelve pan lines.
    EXPECT_EQ(pans.size(), 12u);
    for (auto &p : pans)
        EXPECT_EQ(p["points"].substr(0, 8), "960,540 ") << p["data-pan"];
    EXPECT_FALSE(elements(g, "polyline", "data-tilt=\"0\"").empty());
    r = vantro_tool({"plot", "--overview", "--size", "1920x1080", "--mirror", "3"});
    EXPECT_EQ(r.status, 2);
}

TEST(ToolPlot, WritesAFile)
{
    std::string path = vantro::test::rooted("/plot.svg");
    // Removes an older picture, so that what is read back below was written by this run.
    vantro::test::remove_file(path);
    auto args = camera;
    // The model is given by its number here; the group looked for below shows which one it
    // selects.
    args.insert(args.end(), {"--model", "1", "-o", path});
    vantro::test::make_dirs(vantro::test::root());
    auto r = vantro_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // With -o the picture goes to the file and nothing to the standard output.
    EXPECT_EQ(r.out, "");
    std::string svg = vantro::test::read_file(path);
    EXPECT_EQ(xml_problem(svg), "");
    EXPECT_FALSE(group_of(svg, "equidistant").empty());
    vantro::test::remove_file(path);
}

// A file that cannot be written is named with the reason.
TEST(ToolPlot, AnOutputThatCannotBeWrittenSaysWhy)
{
    auto args = camera;
    // This path already fails when the file is opened, as its directory does not exist.
    args.insert(args.end(), {"-o", "/nonexistent/dir/x.svg"});
    auto r = vantro_tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vantro plot: cannot write /nonexistent/dir/x.svg: No such file or directory\n");
    // Replaces the path, the last argument. On Linux /dev/full can be opened but refuses what is
    // written, so the tool has to notice an error after a successful open.
    args.back() = "/dev/full";
    r = vantro_tool(args);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "vantro plot: cannot write /dev/full: No space left on device\n");
}

// On narrow pictures the title breaks between its word groups, so that no
// value stands on a line apart from its name.
TEST(ToolPlot, TitlesWrapBetweenWordGroups)
{
    int wrapped = 0;
    // Nineteen widths from 40 to 256 pixels, so that the breaks fall at different places in the
    // title.
    for (int width = 40; width <= 260; width += 12) {
        auto r = vantro_tool({"plot", "--hfov", "60", "--size", std::to_string(width) + "x135", "--rotation", "90"});
        ASSERT_EQ(r.status, 0) << r.err;
        const std::string doc = r.out, head = "<g class=\"title\"";
        // The title's group, from its opening tag to the first closing g tag after it.
        const std::string title = doc.substr(doc.find(head), doc.find("</g>", doc.find(head)) - doc.find(head));
        std::vector<std::string> lines;
        static const std::regex text(R"re(<text [^>]*>([^<]*)</text>)re");
        for (std::sregex_iterator it(title.begin(), title.end(), text), e; it != e; ++it)
            lines.push_back((*it)[1]);
        ASSERT_FALSE(lines.empty());
        wrapped += lines.size() > 1;
        // The last line is left out, as it ends the title; each line before it must end with the
        // comma or colon that closes a word group.
        for (size_t k = 0; k + 1 < lines.size(); ++k) {
            const char last = lines[k].back();
            EXPECT_TRUE(last == ',' || last == ':') << width << ": '" << lines[k] << "'";
        }
        // The name and its value must stand together on the last line, however narrow the picture
        // is.
        EXPECT_NE(lines.back().find("rotation 90"), std::string::npos) << width;
    }
    // Makes sure that the loop had breaks to check: with too few wrapped titles the test would say
    // little.
    EXPECT_GT(wrapped, 5);
}

TEST(ToolPlot, BadArguments)
{
    // A zero step, a step that is no number, marks with one value or with letters, an unknown
    // model and a rotation of 45 degrees: all must be refused as usage errors.
    for (std::vector<std::string> extra : {std::vector<std::string>{"--step", "0"},
                                           {"--step", "x"},
                                           {"--mark", "10"},
                                           {"--mark", "a,b"},
                                           {"--model", "fisheye"},
                                           {"--rotation", "45"}}) {
        auto args = camera;
        args.insert(args.end(), extra.begin(), extra.end());
        auto r = vantro_tool(args);
        EXPECT_EQ(r.status, 2) << extra[1];
        EXPECT_EQ(r.out, "");
        EXPECT_FALSE(r.err.empty());
    }
    // The camera's two required flags are left out in turn, and the error has to name the missing
    // one.
    auto r = vantro_tool({"plot", "--hfov", "60"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size is required"), std::string::npos);
    r = vantro_tool({"plot", "--size", "1920x1080"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--hfov is required"), std::string::npos);
}

// --- the layout of the picture ---------------------------------------------------

// The document as a tree: each element with its own attributes, its parent
// and the character data directly inside it (entities decoded).
struct Element {
    std::string name;
    std::map<std::string, std::string> attrs;
    // The parent's index in the vector, -1 for the root. An index stays valid while the vector
    // grows, which a pointer would not.
    int parent;
    std::string text;
};

std::string decoded(const std::string &s)
{
    // The ampersand comes last: replaced first, it would turn "&amp;lt;" into "&lt;" and then into
    // '<'. Decoded last, the text correctly ends as "&lt;".
    static const std::pair<const char *, const char *> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string o = s;
    for (const auto &[from, to] : entities)
        for (size_t at = o.find(from); at != std::string::npos; at = o.find(from, at + 1))
            o.replace(at, std::string(from).size(), to);
    return o;
}

// name="value" pairs of a well-formed tag.
std::map<std::string, std::string> attributes_of(const std::string &tag)
{
    std::map<std::string, std::string> a;
    for (size_t eq = tag.find("=\""); eq != std::string::npos; eq = tag.find("=\"", eq + 1)) {
        // The name reaches back from the equals sign to the last space or newline, and the value
        // runs to the next quote.
        size_t name = tag.find_last_of(" \n", eq) + 1, end = tag.find('"', eq + 2);
        a[tag.substr(name, eq - name)] = tag.substr(eq + 2, end - eq - 2);
        // Continues from the closing quote, so the next search starts after this value.
        eq = end;
    }
    return a;
}

std::vector<Element> parse_svg(const std::string &doc)
{
    // Elements are stored in document order, so a parent stands before its children. The walk
    // checks nothing itself and needs a document that xml_problem() accepts.
    std::vector<Element> els;
    std::vector<int> open;
    size_t i = doc.rfind("<?xml", 0) == 0 ? doc.find("?>") + 2 : 0;
    while (i < doc.size()) {
        size_t lt = doc.find('<', i);
        // Text up to the next tag belongs to the innermost open element, so text on both sides of
        // a child is joined. If no tag follows, the length is large enough for substr to take the
        // rest.
        if (!open.empty())
            els[open.back()].text += decoded(doc.substr(i, lt - i));
        if (lt == std::string::npos)
            break;
        size_t gt = doc.find('>', lt);
        std::string tag = doc.substr(lt + 1, gt - lt - 1);
        i = gt + 1;
        // The closing name is not compared; in a well-formed document it is that of the last open
        // element.
        if (tag[0] == '/') {
            open.pop_back();
            continue;
        }
        bool empty = tag.back() == '/';
        els.push_back({tag.substr(0, tag.find_first_of(" \n/")), attributes_of(tag), open.empty() ? -1 : open.back(), ""});
        // Stores the index of the element just added, so that what follows becomes its child.
        if (!empty)
            open.push_back(static_cast<int>(els.size()) - 1);
    }
    return els;
}

// The attribute as the element inherits it ("" when no ancestor has it).
std::string inherited(const std::vector<Element> &els, int i, const std::string &key)
{
    // Starts at the element itself and climbs to the root, so the nearest value wins. An element
    // with its own class therefore hides the class of its group, while a text without one takes
    // the group's.
    for (; i >= 0; i = els[i].parent)
        if (els[i].attrs.count(key))
            return els[i].attrs.at(key);
    return "";
}

double number(const std::vector<Element> &els, int i, const std::string &key)
{
    // A missing attribute gives an empty string, for which stod throws; the test then fails rather
    // than going on with a made-up number.
    return std::stod(inherited(els, i, key));
}

// Edges in picture units, with y growing downwards, so y0 is the top and y1 the bottom.
struct Rect {
    double x0, y0, x1, y1;
};

// The comparisons are strict, so boxes that merely touch do not overlap: one ending at 30 and one
// starting at 30 are apart.
bool overlap(const Rect &a, const Rect &b) { return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1; }

// Here the edges count as inside, so a box may lie right on the border.
bool inside(const Rect &a, const Rect &b) { return a.x0 >= b.x0 && a.x1 <= b.x1 && a.y0 >= b.y0 && a.y1 <= b.y1; }

std::string show(const Rect &r)
{
    std::ostringstream o;
    o << "[" << r.x0 << ", " << r.y0 << " .. " << r.x1 << ", " << r.y1 << "]";
    return o.str();
}

// A text's box, estimated as the tool estimates it: 0.6 em per character (a
// UTF-8 sequence counts once), from 0.8 em above the baseline to 0.2 em
// below. The rule is kept here on its own so that a change of the tool's
// estimate shows up as a failure.
Rect text_rect(const std::vector<Element> &els, int i)
{
    // The size often stands on an enclosing group, so it is read with inheritance.
    const double font = number(els, i, "font-size"), x = number(els, i, "x"), y = number(els, i, "y");
    double chars = 0;
    for (unsigned char c : els[i].text)
        chars += (c & 0xC0) != 0x80;
    const double w = 0.6 * font * chars;
    const std::string anchor = inherited(els, i, "text-anchor");
    // The anchor decides which part of the text x marks: its middle, its end, or by default its
    // start. Five characters at size 10 are 30 wide, so x = 53 gives 53 to 83 by default and 23 to
    // 53 for an end anchor.
    const double x0 = anchor == "middle" ? x - w / 2 : anchor == "end" ? x - w : x;
    return {x0, y - 0.8 * font, x0 + w, y + 0.2 * font};
}

// Where a shape reaches, for the shapes drawn unclipped.
bool shape_rect(const std::vector<Element> &els, int i, Rect &r)
{
    const Element &e = els[i];
    // at() throws if the shape lacks one of its coordinates, so an incomplete shape cannot slip
    // through.
    auto a = [&](const char *k) { return std::stod(e.attrs.at(k)); };
    if (e.name == "rect" || e.name == "image") {
        r = {a("x"), a("y"), a("x") + a("width"), a("y") + a("height")};
    } else if (e.name == "circle") {
        r = {a("cx") - a("r"), a("cy") - a("r"), a("cx") + a("r"), a("cy") + a("r")};
    } else if (e.name == "line") {
        // A line may run in either direction, so its ends are sorted to keep x0 and y0 the smaller
        // ones.
        r = {std::min(a("x1"), a("x2")), std::min(a("y1"), a("y2")), std::max(a("x1"), a("x2")),
             std::max(a("y1"), a("y2"))};
    } else {
        // Other elements, polylines and texts among them, have their own checks; r is left
        // unchanged for them.
        return false;
    }
    return true;
}

std::vector<std::pair<double, double>> points_of(const std::string &points)
{
    std::vector<std::pair<double, double>> p;
    std::istringstream in(points);
    std::string xy;
    while (in >> xy) {
        // Each point is x,y without a space inside, since the stream splits at white space.
        size_t c = xy.find(',');
        p.emplace_back(std::stod(xy.substr(0, c)), std::stod(xy.substr(c + 1)));
    }
    return p;
}

double distance_to_rect(double x, double y, const Rect &r)
{
    // On each axis this is the gap to the nearer edge, or 0 between the edges. A point inside the
    // box is thus at distance 0, and one 3 to the left and 4 above it at 5.
    double dx = std::max({r.x0 - x, 0.0, x - r.x1}), dy = std::max({r.y0 - y, 0.0, y - r.y1});
    return std::hypot(dx, dy);
}

double point_to_segment(double px, double py, double x0, double y0, double x1, double y1)
{
    const double dx = x1 - x0, dy = y1 - y0, l2 = dx * dx + dy * dy;
    // t is the place of the nearest point along the segment, held between its ends. A segment
    // without length has l2 = 0 and would divide by zero, so its start is used.
    const double t = l2 > 0 ? std::clamp(((px - x0) * dx + (py - y0) * dy) / l2, 0.0, 1.0) : 0.0;
    return std::hypot(px - (x0 + t * dx), py - (y0 + t * dy));
}

bool segment_meets_rect(double x0, double y0, double x1, double y1, const Rect &r)
{
    // t0 to t1 is the part of the segment that may lie in the box; each axis narrows it, and the
    // two meet if something is left. From 50,0 to 50,100 and a box 45 to 55 wide and 42 to 52
    // high, 0.42 to 0.52 remains.
    double t0 = 0, t1 = 1;
    const double d[2] = {x1 - x0, y1 - y0}, lo[2] = {r.x0 - x0, r.y0 - y0}, hi[2] = {r.x1 - x0, r.y1 - y0};
    for (int k = 0; k < 2; ++k) {
        // A segment parallel to this axis' edges cannot be divided by d. It lies between them all
        // the way or misses the box.
        if (d[k] == 0) {
            if (lo[k] > 0 || hi[k] < 0)
                return false;
            continue;
        }
        // The inner min and max put the two crossings in order, so a segment running backwards
        // works too.
        t0 = std::max(t0, std::min(lo[k] / d[k], hi[k] / d[k]));
        t1 = std::min(t1, std::max(lo[k] / d[k], hi[k] / d[k]));
    }
    return t0 <= t1;
}

// The distance from a polyline to a box: 0 where they meet, else that of
// the nearest segment end or box corner.
double line_to_rect(const std::vector<std::pair<double, double>> &pts, const Rect &r)
{
    // Stays infinite for a line without points, so a label cannot count as near to it.
    double best = INFINITY;
    for (size_t k = 0; k < pts.size(); ++k) {
        auto [x0, y0] = pts[k];
        // The last point is paired with itself, which lets a line of a single point be measured as
        // well.
        auto [x1, y1] = k + 1 < pts.size() ? pts[k + 1] : pts[k];
        if (segment_meets_rect(x0, y0, x1, y1, r))
            return 0;
        best = std::min({best, distance_to_rect(x0, y0, r), distance_to_rect(x1, y1, r)});
        for (auto [cx, cy] : {std::pair{r.x0, r.y0}, {r.x1, r.y0}, {r.x0, r.y1}, {r.x1, r.y1}})
            best = std::min(best, point_to_segment(cx, cy, x0, y0, x1, y1));
    }
    return best;
}

// What breaks the layout rules: a text or shape outside the viewport, two
// texts whose boxes overlap, a line's label outside the picture or away from
// its line, pan and tilt labels alike, a label of several models without its
// model's tag.
std::vector<std::string> layout_problems(const std::string &doc)
{
    std::vector<std::string> problems;
    const std::vector<Element> els = parse_svg(doc);
    // The four numbers are the left edge, the top edge, the width and the height, so the opposite
    // corner has to be computed.
    std::istringstream vb(els.at(0).attrs.at("viewBox"));
    double vx, vy, vw, vh;
    vb >> vx >> vy >> vw >> vh;
    const Rect view{vx, vy, vx + vw, vy + vh};
    Rect picture{0, 0, 0, 0};
    std::map<std::string, std::string> tags;  // model -> tag, from the legend
    std::set<std::string> models;
    // The first pass gathers the picture's rectangle, the models and their tags. The label checks
    // need all of these, wherever they stand in the document.
    for (size_t i = 0; i < els.size(); ++i) {
        Rect r;
        if (els[i].attrs.count("class") && els[i].attrs.at("class") == "picture")
            shape_rect(els, static_cast<int>(i), picture);
        if (inherited(els, static_cast<int>(i), "class") == "model" && els[i].name == "g")
            models.insert(els[i].attrs.at("data-model"));
        // A shape under a clip path may reach beyond the viewport, because the part outside is not
        // shown; the path can be set on the shape or on a group around it.
        if (inherited(els, static_cast<int>(i), "clip-path").empty() && shape_rect(els, static_cast<int>(i), r) &&
            !inside(r, view))
            problems.push_back("<" + els[i].name + "> " + show(r) + " leaves the viewport " + show(view));
        if (els[i].name == "polyline" && inherited(els, static_cast<int>(i), "clip-path").empty())
            problems.push_back("an unclipped polyline");
        // Matches a legend text of a name followed by one character in brackets and records that
        // character as the model's tag.
        static const std::regex legend(R"((\w+) \((\w)\))");
        std::smatch m;
        if (els[i].name == "text" && inherited(els, static_cast<int>(i), "class") == "legend" &&
            std::regex_match(els[i].text, m, legend))
            tags[m[1]] = m[2];
    }
    std::vector<std::pair<int, Rect>> texts;
    // model, kind and value -> the points of each piece of that line
    std::map<std::tuple<std::string, std::string, std::string>, std::vector<std::vector<std::pair<double, double>>>>
        lines;
    // The second pass collects the boxes of all texts and the pieces of each line, before the
    // comparisons that need them together.
    for (size_t i = 0; i < els.size(); ++i) {
        if (els[i].name == "text")
            texts.emplace_back(static_cast<int>(i), text_rect(els, static_cast<int>(i)));
        if (els[i].name == "polyline")
            for (const char *kind : {"pan", "tilt"})
                if (els[i].attrs.count(std::string("data-") + kind))
                    lines[{inherited(els, static_cast<int>(i), "data-model"), kind,
                           els[i].attrs.at(std::string("data-") + kind)}]
                        .push_back(points_of(els[i].attrs.at("points")));
    }
    for (size_t a = 0; a < texts.size(); ++a) {
        const auto &[i, r] = texts[a];
        const std::string &t = els[i].text;
        if (!inside(r, view))
            problems.push_back("'" + t + "' " + show(r) + " leaves the viewport " + show(view));
        // Starts after the current text, so each pair is compared once and an overlap is reported
        // once.
        for (size_t b = a + 1; b < texts.size(); ++b)
            if (overlap(r, texts[b].second))
                problems.push_back("'" + t + "' " + show(r) + " overlaps '" + els[texts[b].first].text + "' " +
                                   show(texts[b].second));
        // Reads the text's own class, not an inherited one: line labels carry pan or tilt
        // themselves, and other texts skip the checks below.
        const std::string kind = els[i].attrs.count("class") ? els[i].attrs.at("class") : "";
        if (kind != "pan" && kind != "tilt")
            continue;
        if (!inside(r, picture))
            problems.push_back("label '" + t + "' " + show(r) + " leaves the picture");
        if (t.rfind(kind + " ", 0) != 0)
            problems.push_back("the " + kind + " label '" + t + "' does not say " + kind);
        const std::string model = inherited(els, i, "data-model");
        // With one model no tag is needed. The count is tested first, so tags[model] never adds an
        // empty entry, which would upset the comparison of sizes at the end.
        if (models.size() > 1 && (!tags.count(model) || t.substr(t.size() - 2) != " " + tags[model]))
            problems.push_back("label '" + t + "' of " + model + " lacks its tag");
        // If there is no line with this model, kind and value, the distance stays infinite and the
        // label is reported as stray.
        double near = INFINITY;
        for (const auto &points : lines[{model, kind, els[i].attrs.at("data-" + kind)}])
            near = std::min(near, line_to_rect(points, r));
        // The limit is half the font size, 5 units at size 10. Written as a negation, the test
        // also reports a distance that is not a number.
        if (!(near <= 0.5 * number(els, i, "font-size")))
            problems.push_back("label '" + t + "' lies " + std::to_string(near) + " from its line");
    }
    std::set<std::string> distinct;
    for (const auto &[model, tag] : tags)
        distinct.insert(tag);
    // A set drops equal tags, so it is smaller than the map when two models have the same one.
    if (distinct.size() != tags.size())
        problems.push_back("two models share a tag");
    return problems;
}

// The lines below the picture, as one text.
std::string caption_of(const std::string &doc)
{
    // Each line is followed by a space, so a sentence wrapped over several lines can be searched
    // as one. A space at the end of an expected text shows that a line ends there.
    std::string c;
    const std::vector<Element> els = parse_svg(doc);
    for (size_t i = 0; i < els.size(); ++i)
        if (els[i].name == "text" && inherited(els, static_cast<int>(i), "class") == "axis-labels")
            c += els[i].text + " ";
    return c;
}

// The texts of the labels of one model's lines of one kind.
std::set<std::string> labelled(const std::string &doc, const std::string &model, const std::string &kind)
{
    // Takes the value from the data attribute, so the word and the model's tag in the label do not
    // matter. A line labelled more than once counts once.
    std::set<std::string> values;
    const std::vector<Element> els = parse_svg(doc);
    for (size_t i = 0; i < els.size(); ++i)
        if (els[i].name == "text" && inherited(els, static_cast<int>(i), "data-model") == model &&
            els[i].attrs.count("class") && els[i].attrs.at("class") == kind)
            values.insert(els[i].attrs.at("data-" + kind));
    return values;
}

TEST(ToolPlot, TheLayoutCheckCatchesOverlapsAndStrayLabels)
{
    // The viewport runs from -10 to 110 and the picture from 0 to 100. At size 10 a character is 6
    // wide, and a text at y = 10 reaches from 2 to 12.
    const std::string head = "<svg viewBox=\"-10 -10 120 120\"><rect class=\"picture\" x=\"0\" y=\"0\" width=\"100\" "
                             "height=\"100\"/><g font-size=\"10\">";
    // The one line that labels can belong to: pan 5, upright at x = 50.
    const std::string line = "<g class=\"model\" data-model=\"m\" clip-path=\"url(#p)\"><polyline class=\"pan\" "
                             "data-pan=\"5\" points=\"50,0 50,100\"/></g>";
    auto check = [&](const std::string &body) { return layout_problems(head + body + "</g>" + line + "</svg>"); };
    EXPECT_TRUE(check("<text x=\"0\" y=\"10\">abcde</text><text x=\"30\" y=\"10\">abc</text>").empty());
    // Five characters of 6 units reach x = 30.
    EXPECT_EQ(check("<text x=\"0\" y=\"10\">abcde</text><text x=\"29.9\" y=\"10\">abc</text>").size(), 1u);
    // The lower text starts at 19.9 - 8 = 11.9, just above the 12 where the first one ends.
    EXPECT_EQ(check("<text x=\"0\" y=\"10\">abcde</text><text x=\"10\" y=\"19.9\">abc</text>").size(), 1u);
    // Each degree sign is two bytes but one character, so the text ends at 30 and not at 60, and
    // merely touches the next.
    EXPECT_EQ(check("<text x=\"0\" y=\"10\">\u00b0\u00b0\u00b0\u00b0\u00b0</text>"
                    "<text x=\"30\" y=\"10\">abc</text>")
                  .size(),
              0u);
    // Twenty characters are 120 wide: anchored at its end, this text starts at -20, left of the
    // viewport. The next one, centred on 60, ends at 120, right of it.
    EXPECT_EQ(check("<text x=\"100\" y=\"10\" text-anchor=\"end\">abcdefghijklmnopqrst</text>").size(), 1u);
    EXPECT_EQ(check("<text x=\"60\" y=\"10\" text-anchor=\"middle\">abcdefghijklmnopqrst</text>").size(), 1u);
    // 100 + 11 = 111 is one unit past the viewport's edge at 110.
    EXPECT_EQ(check("<circle cx=\"100\" cy=\"50\" r=\"11\"/>").size(), 1u);
    // A label of a line: in the picture, near its line, and naming its kind.
    EXPECT_TRUE(check("<g data-model=\"m\"><text class=\"pan\" data-pan=\"5\" x=\"53\" y=\"50\">pan 5</text></g>")
                    .empty());
    // From x = 60 the label is 10 away from its line, over the limit of 5; the label above at 53
    // is 3 away.
    EXPECT_EQ(check("<g data-model=\"m\"><text class=\"pan\" data-pan=\"5\" x=\"60\" y=\"50\">pan 5</text></g>")
                  .size(),
              1u);
    EXPECT_EQ(check("<g data-model=\"m\"><text class=\"pan\" data-pan=\"5\" x=\"53\" y=\"50\">5</text></g>").size(),
              1u);
    // This box reaches from 97 to 107, so it leaves the picture but not the viewport, and it is
    // still near its line: exactly one problem.
    EXPECT_EQ(check("<g data-model=\"m\"><text class=\"pan\" data-pan=\"5\" x=\"53\" y=\"105\">pan 5</text></g>")
                  .size(),
              1u);
}

// Pictures of many shapes and densities, each checked against the layout
// rules.
TEST(ToolPlot, LabelsStayApartAndInside)
{
    vantro::test::remove_file(vantro::test::rooted("/etc/vantro/ovra.conf"));  // the library's defaults
    // Besides usual pictures these include dense grids, a view across pan 180, pictures of a few
    // pixels or a single row, and a lens circle that reaches beyond the picture.
    const std::vector<std::vector<std::string>> cases = {
        {"--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--mark", "10,5", "--mark", "170,0", "--mark", "90,0"},
        {"--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--pan", "20", "--tilt", "-30", "--step", "15",
         "--rotation", "90"},
        {"--hfov", "40", "--size", "1080x1920", "--tilt", "60", "--rotation", "270"},
        {"--hfov", "60", "--size", "1920x1080", "--step", "2"},
        {"--hfov", "150", "--vfov", "120", "--size", "640x480", "--tilt", "-80", "--step", "5"},
        {"--hfov", "2", "--size", "1920x1080", "--pan", "179.5", "--step", "1", "--mark", "-179.5,0.5"},
        {"--hfov", "60", "--size", "64x48", "--model", "rectilinear", "--mark", "1,1"},
        {"--hfov", "90", "--size", "4000x100", "--mark", "0,0", "--mark", "1,0"},
        {"--hfov", "60", "--size", "3x2"},
        {"--hfov", "60", "--size", "100000x1", "--step", "1"},
        {"--hfov", "60", "--size", "1920x1080", "--model", "equidistant", "--step", "90"},
        {"--overview", "--size", "1920x1080", "--mark", "45,-45", "--mark", "0,-90"},
        {"--overview", "--size", "320x240", "--radius-x", "0.6", "--center-x", "0.3", "--step", "5"},
        {"--overview", "--size", "1080x1920", "--axis-tilt", "0", "--field-angle", "180", "--step", "15"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> args = {"plot"};
        args.insert(args.end(), c.begin(), c.end());
        auto r = vantro_tool(args);
        std::string name;
        for (const auto &a : c)
            name += a + " ";
        ASSERT_EQ(r.status, 0) << name << r.err;
        // Has to come before layout_problems(), whose parser takes a well-formed document for
        // granted.
        ASSERT_EQ(xml_problem(r.out), "") << name;
        auto problems = layout_problems(r.out);
        // The message is evaluated on failure alone, so problems[0] is not read from an empty
        // list.
        EXPECT_TRUE(problems.empty()) << name << ": " << problems.size() << " problems, the first: " << problems[0];
    }
}

// With room enough, every line in the picture is labelled, all three models'.
TEST(ToolPlot, RoomyPicturesLabelEveryLine)
{
    auto r = vantro_tool({"plot", "--hfov", "60", "--vfov", "40", "--size", "1920x1080"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const vantro::test::LensModelCode &model : vantro::test::listed_lens_models) {
        const char *m = model.name;
        // Sixty degrees around pan 0 reach from -30 to 30, which at the 10 degree step are these
        // seven lines, the two at the edges included.
        EXPECT_EQ(labelled(r.out, m, "pan"), (std::set<std::string>{"-30", "-20", "-10", "0", "10", "20", "30"})) << m;
        // For the tilts just these three are demanded; further labels may be there.
        auto tilts = labelled(r.out, m, "tilt");
        for (const char *t : {"-10", "0", "10"})
            EXPECT_TRUE(tilts.count(t)) << m << " tilt " << t;
    }
    vantro::test::remove_file(vantro::test::rooted("/etc/vantro/ovra.conf"));
    r = vantro_tool({"plot", "--overview", "--size", "1920x1080"});
    ASSERT_EQ(r.status, 0) << r.err;
    // A full turn at 10 degrees per line gives 36 pan lines.
    EXPECT_EQ(labelled(r.out, "overview", "pan").size(), 36u);
    // The circle ends 99 degrees from the axis at -90, at tilt 9, so 0 is the last multiple of ten
    // inside it.
    EXPECT_EQ(labelled(r.out, "overview", "tilt"),
              (std::set<std::string>{"-80", "-70", "-60", "-50", "-40", "-30", "-20", "-10", "0"}));
}

// A field of view a few sample steps wide still shows its lines from edge
// to edge.
TEST(ToolPlot, NarrowViewsDrawLinesToTheEdges)
{
    auto r = vantro_tool({"plot", "--hfov", "2", "--size", "1920x1080", "--model", "rectilinear", "--pan", "0.2"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (const char *line : {"data-pan=\"0\"", "data-tilt=\"0\""}) {
        auto found = elements(group_of(r.out, "rectilinear"), "polyline", line);
        ASSERT_EQ(found.size(), 1u) << line;
        double lo = INFINITY, hi = -INFINITY;
        for (auto [x, y] : points_of(found[0]["points"])) {
            // The pan line is measured by its height. The tilt line's x is scaled so that 1920
            // becomes 1080, and one pair of limits then serves for both.
            double v = std::string(line).find("pan") != std::string::npos ? y : x / 1920 * 1080;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
        }
        // The line has to go past the edges and not just up to them; the clipping cuts off the
        // rest.
        EXPECT_LT(lo, 0) << line;
        EXPECT_GT(hi, 1080) << line;
    }
}

// Marks whose pixel lies outside the picture, or whose label finds no room,
// are listed below the picture.
TEST(ToolPlot, MarksWithoutRoomAreListed)
{
    auto r = vantro_tool({"plot", "--hfov", "60", "--vfov", "40", "--size", "1920x1080", "--model", "2", "--mark",
                          "90,0", "--mark", "10,5"});
    ASSERT_EQ(r.status, 0) << r.err;
    // Here 30 degrees take the 960 pixels from the centre to the edge, and 90 degrees three times
    // as many: 960 + 2880 = 3840, well outside a width of 1920.
    EXPECT_NE(caption_of(r.out).find("mark (90, 0) at pixel (3840, 540), outside the picture "), std::string::npos);
    // The other mark has room: its label stands in the picture, and the list below must not repeat
    // it.
    EXPECT_NE(r.out.find(">(10, 5)</text>"), std::string::npos);
    EXPECT_EQ(r.out.find("mark (10, 5)"), std::string::npos);
    // Four labels take the four places beside one pixel.
    r = vantro_tool({"plot", "--hfov", "60", "--size", "1920x1080", "--model", "2", "--mark", "0,0", "--mark",
                     "0,0.01", "--mark", "0.01,0", "--mark", "0,-0.01", "--mark", "-0.01,0"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(layout_problems(r.out).empty());
    // All five dots are drawn, since a hundredth of a degree is about a third of a pixel here.
    // What the last mark lacks is a label, and so it is the one that is listed.
    EXPECT_EQ(elements(r.out, "circle", "class=\"mark\"").size(), 5u);
    EXPECT_NE(caption_of(r.out).find("mark (-0.01, 0) at pixel (960, 540), no room for its label "),
              std::string::npos);
}

// --- camera frames under the grid -------------------------------------------------

TEST(ToolPlot, Base64)
{
    // The test vectors of RFC 4648, and the last digits of the alphabet.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},       {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"}, {"\xff\xfe\xfd", "//79"},
        {std::string("\0\0\0\0", 4), "AAAAAA=="},
    };
    // One byte left over gives two padding signs and two bytes give one. The case of zero bytes
    // shows that the length counts and not a terminating zero.
    for (const auto &[in, out] : cases)
        EXPECT_EQ(vantro::tool::base64(in), out) << in;
}

std::string from_hex(const std::string &hex)
{
    std::string b;
    // Takes two digits at a time and ignores a single one left at the end; a character that is no
    // hexadecimal digit makes stoi throw.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        b += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return b;
}

// A 6 x 4 RGB PNG: signature, IHDR, one IDAT, IEND.
const std::string tiny_png = from_hex(
    "89504e470d0a1a0a0000000d49484452000000060000000408020000002266d9140000003c4944415478da0dc8410100300803b1ca4104"
    "2290d3e749414445206bcb33922831c262c509a9a9661a37db5cff3265c6d8ac39ff0a1526386cb8f000c4511dd19aa843b7000000004945"
    "4e44ae426082");
// Kept as a literal, so that the background test does not depend on the tool's own encoder for its
// expected value.
const std::string tiny_png_base64 =
    "iVBORw0KGgoAAAANSUhEUgAAAAYAAAAECAIAAAAiZtkUAAAAPElEQVR42g3IQQEAMAgDscpBBCKQ0+dJQURFIGvLM5IoMcJixQmpqWYaN9tc/zJl"
    "xtisOf8KFSY4bLjwAMRRHdGaqEO3AAAAAElFTkSuQmCC";
// A 16 x 8 grey baseline JPEG: SOI, APP0 (JFIF), DQT, two DHT (marker C4,
// which is no frame header) before SOF0, SOS, two blocks of mid grey, EOI.
const std::string tiny_jpeg_head = from_hex(
    "ffd8ffe000104a46494600010100000100010000ffdb00430001010101010101010101010101010101010101010101010101010101010101"
    "010101010101010101010101010101010101010101010101010101010101010101ffc40014000100000000000000000000000000000000ff"
    "c40014100100000000000000000000000000000000");
const std::string tiny_jpeg_sof = from_hex("ffc0000b080008001001011100");
const std::string tiny_jpeg_scan = from_hex("ffda0008010100003f000fffd9");
// Joined from three parts so that the cases below can leave out the frame header or stop after it.
// The parts must be defined first, as objects in a source file are initialised in order.
const std::string tiny_jpeg = tiny_jpeg_head + tiny_jpeg_sof + tiny_jpeg_scan;
const std::string tiny_jpeg_base64 =
    "/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEBAQEB"
    "AQEBAQH/xAAUAAEAAAAAAAAAAAAAAAAAAAAA/8QAFBABAAAAAAAAAAAAAAAAAAAAAP/AAAsIAAgAEAEBEQD/2gAIAQEAAD8AD//Z";

TEST(ToolPlot, PictureHeaders)
{
    struct Case {
        std::string bytes, mime;
        int width, height;
        // An empty error means that the header must be accepted; otherwise this text has to appear
        // in the exception and the other fields are not used.
        std::string error;
    };
    const std::string sof2 = from_hex("ffc2000b080438078001011100");  // progressive, 1920 x 1080
    // The eight signature bytes with the length and type of the first chunk. The eight bytes after
    // them are the width and the height, which the cases below replace.
    const std::string png_head = tiny_png.substr(0, 16);
    // The limits are tested on both sides: 24 bytes hold the whole size and 23 do not, and
    // 2147483647 is the largest width taken while one more is refused.
    const Case cases[] = {
        {tiny_png, "image/png", 6, 4, ""},
        {tiny_png.substr(0, 24), "image/png", 6, 4, ""},
        {tiny_png.substr(0, 23), "", 0, 0, "without its IHDR header"},
        {png_head + from_hex("0000000000000004"), "", 0, 0, "gives the size 0x4"},
        {png_head + from_hex("7fffffff00000004"), "image/png", 2147483647, 4, ""},
        {png_head + from_hex("8000000000000004"), "", 0, 0, "gives the size 2147483648x4"},
        {tiny_png.substr(0, 12) + "IDAT" + tiny_png.substr(16), "", 0, 0, "without its IHDR header"},
        {tiny_jpeg, "image/jpeg", 16, 8, ""},
        // Fill bytes before a marker, and a marker without length.
        {from_hex("ffd8ffffffd0") + sof2, "image/jpeg", 1920, 1080, ""},
        {tiny_jpeg_head + tiny_jpeg_scan, "", 0, 0, "no frame header (SOF) before its picture data"},
        {tiny_jpeg_head, "", 0, 0, "breaks off"},
        {tiny_jpeg_head + tiny_jpeg_sof.substr(0, 8), "", 0, 0, "breaks off"},
        {tiny_jpeg_head.substr(0, 30), "", 0, 0, "breaks off"},
        {from_hex("ffd8ff00"), "", 0, 0, "broken marker"},
        {from_hex("ffd8") + from_hex("ffc0000b080000001001011100"), "", 0, 0, "gives the size 16x0"},
        {from_hex("ffd8ffe00001"), "", 0, 0, "broken marker"},
        {"GIF89a", "", 0, 0, "not a PNG or JPEG picture"},
        {"", "", 0, 0, "not a PNG or JPEG picture"},
    };
    for (const Case &c : cases) {
        // The bytes are binary, so their first 48 are encoded to give the case a printable name.
        std::string name = vantro::tool::base64(c.bytes.substr(0, 48));
        if (c.error.empty()) {
            vantro::tool::Background b = vantro::tool::picture_header("f", c.bytes);
            EXPECT_EQ(b.mime, c.mime) << name;
            EXPECT_EQ(b.width, c.width) << name;
            EXPECT_EQ(b.height, c.height) << name;
        } else {
            try {
                vantro::tool::picture_header("f", c.bytes);
                // Reached only if no exception was thrown, which is the failure here.
                ADD_FAILURE() << name << " passed";
            } catch (const vantro::tool::BadInput &e) {
                EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << name << ": " << e.what();
                // The message must begin with the file name that was passed in, so the user can
                // tell which file is meant.
                EXPECT_EQ(std::string(e.what()).rfind("f: ", 0), 0u) << e.what();
            }
        }
    }
}

TEST(ToolPlot, BackgroundUnderTheGrid)
{
    const std::string dir = vantro::test::rooted("/frames");
    vantro::test::make_dirs(dir);
    vantro::test::write_file(dir + "/tiny.png", tiny_png);
    vantro::test::write_file(dir + "/tiny.jpg", tiny_jpeg);
    // The picture takes the PNG's size.
    auto r = vantro_tool({"plot", "--hfov", "60", "--background", dir + "/tiny.png"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(xml_problem(r.out), "");
    EXPECT_TRUE(layout_problems(r.out).empty());
    auto picture = elements(r.out, "rect", "class=\"picture\"");
    ASSERT_EQ(picture.size(), 1u);
    EXPECT_EQ(picture[0]["width"] + "x" + picture[0]["height"], "6x4");
    // With a frame the rectangle is unfilled; the last check of this test shows the ground it has
    // without one.
    EXPECT_EQ(picture[0]["fill"], "none");
    auto image = elements(r.out, "image", "class=\"background\"");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0]["xlink:href"], "data:image/png;base64," + tiny_png_base64);
    EXPECT_EQ(image[0]["x"] + "," + image[0]["y"] + "," + image[0]["width"] + "," + image[0]["height"], "0,0,6,4");
    // SVG paints in document order, so the image has to come before the first model to lie below
    // its lines.
    EXPECT_LT(r.out.find("<image"), r.out.find("<g class=\"model\""));  // under the grid
    EXPECT_NE(caption_of(r.out).find("under the grid: " + dir + "/tiny.png, 6x4 pixels "), std::string::npos);

    // --size wins, and the frame is scaled to it; the overview takes one too.
    r = vantro_tool({"plot", "--hfov", "60", "--size", "1920x1080", "--background", dir + "/tiny.jpg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(layout_problems(r.out).empty());
    image = elements(r.out, "image", "class=\"background\"");
    ASSERT_EQ(image.size(), 1u);
    EXPECT_EQ(image[0]["xlink:href"], "data:image/jpeg;base64," + tiny_jpeg_base64);
    EXPECT_EQ(image[0]["width"] + "x" + image[0]["height"], "1920x1080");
    // The frame is twice as wide as it is high and the picture is not. Without this value an SVG
    // viewer would keep the proportions and leave a margin, and the grid would no longer fit the
    // frame.
    EXPECT_EQ(image[0]["preserveAspectRatio"], "none");
    EXPECT_NE(caption_of(r.out).find("/tiny.jpg, 16x8 pixels, scaled to the picture "), std::string::npos);
    // The file's name is one word that the frame is widened for.
    r = vantro_tool({"plot", "--hfov", "60", "--size", "2x200", "--background", dir + "/tiny.jpg"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(layout_problems(r.out).empty());
    r = vantro_tool({"plot", "--overview", "--defaults", "--background", dir + "/tiny.jpg"});
    ASSERT_EQ(r.status, 0) << r.err;
    // No --size is given, so the width of 16 comes from the JPEG's header.
    EXPECT_EQ(elements(r.out, "rect", "class=\"picture\"")[0]["width"], "16");
    EXPECT_EQ(elements(r.out, "image", "class=\"background\"").size(), 1u);
    // Without a background the picture has its own pale ground.
    r = vantro_tool({"plot", "--hfov", "60", "--size", "6x4"});
    EXPECT_EQ(r.out.find("<image"), std::string::npos);
    EXPECT_EQ(elements(r.out, "rect", "class=\"picture\"")[0]["fill"], "#f8f8f8");
}

TEST(ToolPlot, BadBackgrounds)
{
    const std::string dir = vantro::test::rooted("/frames");
    vantro::test::make_dirs(dir);
    vantro::test::write_file(dir + "/text.png", "not a picture\n");
    // Ends before the frame header, so not even the size can be read.
    vantro::test::write_file(dir + "/cut.jpg", tiny_jpeg_head);
    // Whole headers, cut pictures: a camera frame copied in part.
    vantro::test::write_file(dir + "/cut.png", tiny_png.substr(0, 50));
    // The closing IEND chunk is 12 bytes: length, type and checksum, without data. Cutting it off
    // leaves all the picture data in place.
    vantro::test::write_file(dir + "/end.png", tiny_png.substr(0, tiny_png.size() - 12));
    // Takes off the two bytes of the end-of-image marker.
    vantro::test::write_file(dir + "/scan.jpg", tiny_jpeg.substr(0, tiny_jpeg.size() - 2));
    // Makes certain that this file is missing, even if an earlier run left one.
    vantro::test::remove_file(dir + "/none.png");
    const std::pair<std::string, std::string> cases[] = {
        {dir + "/none.png", ": No such file or directory"},
        {dir, ": Is a directory"},
        {dir + "/text.png", ": not a PNG or JPEG picture"},
        {dir + "/cut.jpg", ": a JPEG file that breaks off or has a broken marker before its frame header"},
        {dir + "/cut.png", ": a PNG file that breaks off in its IDAT chunk"},
        {dir + "/end.png", ": a PNG file that breaks off before its IEND chunk"},
        {dir + "/scan.jpg", ": a JPEG file that breaks off before its end-of-image marker"},
    };
    // Camera and overview plots must treat a bad file alike, so each file is tried with both.
    for (const auto &[file, message] : cases)
        for (const char *mode : {"--hfov", "--overview"}) {
            std::vector<std::string> args = {"plot", "--size", "1920x1080", "--background", file};
            args.insert(args.end(), {mode, "60"});
            // --overview takes no value, so the 60 meant for --hfov is removed again.
            if (std::string(mode) == "--overview")
                args.pop_back();
            auto r = vantro_tool(args);
            // A bad background counts as a wrong argument and gives 2, whereas an output that
            // cannot be written gives 1.
            EXPECT_EQ(r.status, 2) << file;
            EXPECT_EQ(r.out, "") << file;
            EXPECT_EQ(r.err, "vantro plot: --background " + file + message + "\n") << file;
        }
    // With neither a background nor --size there is nothing to take the picture's size from, so
    // the flag is demanded.
    auto r = vantro_tool({"plot", "--hfov", "60"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size is required"), std::string::npos) << r.err;
}

}  // namespace
