// vantro plot: well-formed SVG, and known directions at their pixels.
#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <regex>

#include "support/test_support.h"
#include "tool_test_support.h"

namespace {

using vantro::test::vantro_tool;

// A small XML checker: one root element, tags properly nested, attributes
// quoted, no stray '<' or '&' in text or attribute values.
std::string xml_problem(const std::string &doc)
{
    std::vector<std::string> open;
    size_t i = 0, roots = 0;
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
            if (open.empty() && !std::isspace(static_cast<unsigned char>(doc[i])))
                return "text outside the root at " + std::to_string(i);
            ++i;
            continue;
        }
        size_t end = doc.find('>', i);
        if (end == std::string::npos)
            return "unclosed tag at " + std::to_string(i);
        std::string tag = doc.substr(i + 1, end - i - 1);
        if (tag.find('<') != std::string::npos)
            return "'<' inside a tag at " + std::to_string(i);
        if (tag[0] == '/') {
            if (open.empty() || open.back() != tag.substr(1))
                return "</" + tag.substr(1) + "> does not close " + (open.empty() ? "anything" : open.back());
            open.pop_back();
        } else {
            bool empty = tag.back() == '/';
            if (empty)
                tag.pop_back();
            static const std::regex element(R"(([A-Za-z][\w:.-]*)((\s+[\w:.-]+="[^"<]*")*)\s*)");
            std::smatch m;
            if (!std::regex_match(tag, m, element))
                return "malformed tag <" + tag.substr(0, 60) + ">";
            if (open.empty() && ++roots > 1)
                return "second root element";
            if (!empty)
                open.push_back(m[1]);
        }
        i = end + 1;
    }
    return open.empty() ? (roots == 1 ? "" : "no root element") : "unclosed <" + open.back() + ">";
}

TEST(ToolPlot, TheCheckerCatchesBrokenXml)
{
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
    for (size_t i = doc.find("<" + name + " "); i != std::string::npos; i = doc.find("<" + name + " ", i + 1)) {
        std::string tag = doc.substr(i, doc.find('>', i) - i);
        if (tag.find(must_contain) == std::string::npos)
            continue;
        std::map<std::string, std::string> a;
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
    if (b == std::string::npos)
        return "";
    return doc.substr(b, doc.find("</g>", b) - b);
}

bool has_point(const std::string &points, const std::string &point)
{
    return (" " + points + " ").find(" " + point + " ") != std::string::npos;
}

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
    EXPECT_EQ(group_of(r.out, "equidistant"), "");

    // Pan 0 and tilt 0 cross at the centre, pan 30 reaches the right edge on
    // the horizon and tilt 20 the top edge straight ahead.
    auto pan0 = elements(g, "polyline", "data-pan=\"0\"");
    auto pan30 = elements(g, "polyline", "data-pan=\"30\"");
    auto tilt0 = elements(g, "polyline", "data-tilt=\"0\"");
    auto tilt20 = elements(g, "polyline", "data-tilt=\"20\"");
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
    EXPECT_EQ(marks[0]["data-pan"], "10");
    EXPECT_EQ(marks[0]["cx"], "1253");
    EXPECT_EQ(marks[0]["cy"], "408");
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
    for (const char *m : {"orthographic", "equidistant", "rectilinear"}) {
        std::string g = group_of(r.out, m);
        ASSERT_FALSE(g.empty()) << m;
        // The camera's own pan and tilt lines cross at the centre under every
        // model and rotation.
        auto pan = elements(g, "polyline", "data-pan=\"15\"");
        EXPECT_FALSE(pan.empty()) << m;
        float sx, sy;
        vantro_context *c = vantro_context_create_f();
        vantro_set_pantilt_f(c, 20, -30);
        vantro_set_horiz_fov_f(c, 60);
        vantro_set_vert_fov_f(c, 40);
        vantro_set_pic_rot(c, 90);
        vantro_set_projection_type(c, std::string(m) == "orthographic" ? 0 : std::string(m) == "equidistant" ? 1 : 2);
        vantro_ptz_to_screen(c, &sx, &sy, 15, -30);
        vantro_context_delete(c);
        char want[64];
        std::snprintf(want, sizeof want, "%.2f,%.2f", (sx + 1.0) * 0.5 * 1920, (1.0 - sy) * 0.5 * 1080);
        std::string w(want);
        // Trailing zeros are dropped in the file.
        auto trim = [](std::string s) {
            s.erase(s.find_last_not_of('0') + 1);
            if (s.back() == '.')
                s.pop_back();
            return s;
        };
        size_t comma = w.find(',');
        w = trim(w.substr(0, comma)) + "," + trim(w.substr(comma + 1));
        bool found = false;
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
    EXPECT_EQ(marks[0]["cx"] + "," + marks[0]["cy"], "1500,540");
    EXPECT_EQ(marks[1]["cx"] + "," + marks[1]["cy"], "960,540");
    EXPECT_EQ(marks[2]["cx"] + "," + marks[2]["cy"], "1148,352");
    // Every pan line starts at the axis, the circle's centre.
    std::string g = group_of(r.out, "overview");
    auto pans = elements(g, "polyline", "class=\"pan\"");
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
    vantro::test::remove_file(path);
    auto args = camera;
    args.insert(args.end(), {"--model", "1", "-o", path});
    vantro::test::make_dirs(vantro::test::root());
    auto r = vantro_tool(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "");
    std::string svg = vantro::test::read_file(path);
    EXPECT_EQ(xml_problem(svg), "");
    EXPECT_FALSE(group_of(svg, "equidistant").empty());
    vantro::test::remove_file(path);
}

TEST(ToolPlot, BadArguments)
{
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
    auto r = vantro_tool({"plot", "--hfov", "60"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--size is required"), std::string::npos);
    r = vantro_tool({"plot", "--size", "1920x1080"});
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("--hfov is required"), std::string::npos);
}

}  // namespace
