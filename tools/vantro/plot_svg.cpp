// What both pictures of vantro plot share: SVG text, label boxes, and the
// frame around the picture.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "plot.h"

namespace vantro::tool {

namespace svg {

// Writes the frame of an SVG picture and measures the texts in it. build_frame picks a font size
// from the picture's size, places the scale labels around the content, then the title and legend
// above and the caption below, and widens the view until the longest word fits. It also enters the
// text boxes into the Layout, whose free() then turns down labels that would come too close to
// them. Boxes are reckoned from coordinates rounded as svg::num prints them, so measuring and
// writing must keep using the same rounding. The result holds an opening part that leaves the svg
// element unclosed and the closing tag, with the drawing to go between them.
std::string num(double v)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    std::string s(buf);
    // The two decimals guarantee a point, which stops the erasing: 100.00 becomes "100." and then
    // "100", while 12.50 becomes "12.5".
    s.erase(s.find_last_not_of('0') + 1);
    if (s.back() == '.')
        s.pop_back();
    // A tiny negative value such as -0.001 prints as "-0.00" and is cut down to "-0"; it is
    // written as plain zero.
    return s == "-0" ? "0" : s;
}

std::string escape(const std::string &t)
{
    // Built in a single pass, so the ampersands of the entities added here are not escaped again.
    // Apostrophes pass unchanged, hence attributes holding such text need double quotes.
    std::string o;
    for (char c : t) {
        switch (c) {
        case '<': o += "&lt;"; break;
        case '>': o += "&gt;"; break;
        case '&': o += "&amp;"; break;
        case '"': o += "&quot;"; break;
        default: o += c;
        }
    }
    return o;
}

// The attributes go in verbatim, so the caller must have escaped them. Without points the list is
// empty, but the element is still written.
std::string polyline(const std::vector<Point> &pts, const std::string &attributes)
{
    std::string o = "<polyline " + attributes + " points=\"";
    for (size_t k = 0; k < pts.size(); ++k)
        o += (k ? " " : "") + svg::num(pts[k].x) + "," + svg::num(pts[k].y);
    return o + "\"/>\n";
}

}  // namespace svg

// --- text boxes ----------------------------------------------------------------

bool Box::overlaps(const Box &o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }

// Shared edges count as inside, whereas overlaps compares strictly, so two boxes that merely touch
// do not overlap.
bool Box::inside(const Box &o) const { return x0 >= o.x0 && x1 <= o.x1 && y0 >= o.y0 && y1 <= o.y1; }

// An estimate without font metrics: 0.6 of the font size for each character. Bytes of the form
// 10xxxxxx continue a UTF-8 character and are not counted, so a two-byte letter counts once; five
// characters at size 10 give 30.
double text_width(const std::string &text, double font)
{
    size_t characters = 0;
    for (unsigned char c : text)
        characters += (c & 0xC0) != 0x80;
    return 0.6 * font * static_cast<double>(characters);
}

namespace {
// A number as the document gives it.
double written(double v) { return std::strtod(svg::num(v).c_str(), nullptr); }
}  // namespace

// The box of the text as written, so that rounding to two decimals cannot
// bring two boxes together even in a picture of a few pixels.
Box text_box(const Text &t, double font)
{
    const double w = text_width(t.text, font), x = written(t.x), y = written(t.y);
    // The anchor tells which point of the text x stands for: its left end, its middle or its right
    // end.
    const double x0 = t.anchor == Anchor::start ? x : t.anchor == Anchor::middle ? x - w / 2 : x - w;
    // y is the baseline and grows downwards. At size 10 and y 100 the box runs from 92 to 102,
    // leaving room for descenders.
    return {x0, y - 0.8 * font, x0 + w, y + 0.2 * font};
}

// The start anchor is SVG's default and is left out. The attributes are inserted as given; only
// the text itself is escaped.
std::string text_element(const Text &t, const std::string &attributes)
{
    std::string o = "<text x=\"" + svg::num(t.x) + "\" y=\"" + svg::num(t.y) + "\"";
    if (t.anchor != Anchor::start)
        o += t.anchor == Anchor::middle ? " text-anchor=\"middle\"" : " text-anchor=\"end\"";
    if (!attributes.empty())
        o += " " + attributes;
    return o + ">" + svg::escape(t.text) + "</text>\n";
}

bool Layout::free(const Box &b) const
{
    // Only the candidate is grown, so the gap counts once between two boxes. This is a pure test:
    // a caller that uses the place must still take it.
    Box wide = b.grown(gap_);
    return std::none_of(taken_.begin(), taken_.end(), [&](const Box &t) { return wide.overlaps(t); });
}

// --- the frame -------------------------------------------------------------------

namespace {

Box united(const Box &a, const Box &b)
{
    return {std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1), std::max(a.y1, b.y1)};
}

// Words joined into lines no wider than `width`; a longer word has a line of
// its own (the frame is made wide enough for it).
std::vector<std::string> wrapped(const std::string &text, double font, double width)
{
    std::vector<std::string> lines;
    std::istringstream words(text);
    std::string word, line;
    // Extraction splits at any white space, so line breaks and runs of blanks in the text are
    // lost, and a blank text gives no lines.
    while (words >> word) {
        std::string longer = line.empty() ? word : line + " " + word;
        // The check for an empty line keeps a too long first word from pushing out a blank line
        // before it. With size 10 and width 50, "aa bbbb cc" breaks after "bbbb": 42 fits, 60 does
        // not.
        if (!line.empty() && text_width(longer, font) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The word groups of a text: a group ends after a word that ends in a
// comma, semicolon or colon ("rotation 90" stays whole).
std::vector<std::string> word_groups(const std::string &text)
{
    std::vector<std::string> groups;
    std::istringstream words(text);
    std::string word, group;
    while (words >> word) {
        group += (group.empty() ? "" : " ") + word;
        if (word.back() == ',' || word.back() == ';' || word.back() == ':')
            groups.push_back(group), group.clear();
    }
    if (!group.empty())
        groups.push_back(group);
    return groups;
}

// Lines of the text within `width`, broken between word groups; a group
// wider than a line by itself is broken between its words.
std::vector<std::string> wrapped_groups(const std::string &text, double font, double width)
{
    std::vector<std::string> lines;
    std::string line;
    for (const std::string &group : word_groups(text)) {
        std::string longer = line.empty() ? group : line + " " + group;
        if (text_width(longer, font) <= width) {
            line = longer;
            continue;
        }
        if (!line.empty())
            lines.push_back(line);
        line = group;
        if (text_width(group, font) > width) {
            std::vector<std::string> pieces = wrapped(group, font, width);
            line = pieces.back();
            pieces.pop_back();
            lines.insert(lines.end(), pieces.begin(), pieces.end());
        }
    }
    if (!line.empty())
        lines.push_back(line);
    return lines;
}

// The least width at which wrapped keeps its lines within the limit, since it does not split
// words; 0 for a text without words.
double widest_word(const std::string &text, double font)
{
    std::istringstream words(text);
    std::string word;
    double w = 0;
    while (words >> word)
        w = std::max(w, text_width(word, font));
    return w;
}

// The texts of a frame, positioned as if the block above the picture began
// at y = 0; build_frame moves them into place.
struct FrameTexts {
    std::vector<Text> title, scales, caption;
    struct Sample {
        Text name;
        double x0, x1, y;
        // Points into the legend of the FrameSpec, so the spec must outlive these rows;
        // build_frame is done with them before it returns.
        const LegendEntry *entry;
    };
    std::vector<Sample> legend;
};

constexpr double title_scale = 1.25;  // the title's font, in the frame's font

// The pixel scales along the left and bottom edges of the content.
std::vector<Text> scale_texts(const FrameContents &s, const Box &content, double f)
{
    std::vector<Text> t;
    for (int k = 0; k <= 4; ++k) {
        double frac = k / 4.0;
        t.push_back({"y " + std::to_string(static_cast<long long>(s.height) * k / 4), content.x0 - 0.3 * f,
                     s.height * frac + 0.35 * f, Anchor::end});
        t.push_back({"x " + std::to_string(static_cast<long long>(s.width) * k / 4), s.width * frac,
                     std::max<double>(s.height, content.y1) + 1.5 * f, Anchor::middle});
    }
    return t;
}

std::vector<FrameTexts::Sample> legend_rows(const FrameContents &s, double f, double x0, double x1, double &y)
{
    std::vector<FrameTexts::Sample> rows;
    double x = x0;
    if (!s.legend.empty())
        y += 0.3 * f + 0.8 * f;
    for (const LegendEntry &e : s.legend) {
        double w = 2.4 * f + text_width(e.name, f);
        if (x > x0 && x + w > x1) {
            x = x0;
            y += 1.4 * f;
        }
        rows.push_back({{e.name, x + 2.4 * f, y, Anchor::start}, x, x + 2 * f, y - 0.3 * f, &e});
        x += w + 1.2 * f;
    }
    if (!s.legend.empty())
        y += 0.2 * f;
    return rows;
}

std::string frame_head(const FrameContents &s, const FrameTexts &t, const Box &view, double f)
{
    std::ostringstream o;
    const std::string w = std::to_string(s.width), h = std::to_string(s.height);
    o << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\""
      << svg::num(view.x1 - view.x0) << "\" height=\"" << svg::num(view.y1 - view.y0) << "\" viewBox=\""
      << svg::num(view.x0) << " " << svg::num(view.y0) << " " << svg::num(view.x1 - view.x0) << " "
      << svg::num(view.y1 - view.y0) << "\" font-family=\"sans-serif\">\n"
      << "<title>" << svg::escape(s.title) << "</title>\n"
      << "<defs><clipPath id=\"picture\"><rect x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
      << "\"/></clipPath></defs>\n";
    if (s.background)
        o << "<image class=\"background\" x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h
          << "\" preserveAspectRatio=\"none\" xlink:href=\"data:" << s.background->mime << ";base64,"
          << base64(s.background->bytes) << "\"/>\n";
    o << "<rect class=\"picture\" x=\"0\" y=\"0\" width=\"" << w << "\" height=\"" << h << "\" fill=\""
      << (s.background ? "none" : "#f8f8f8") << "\" stroke=\"black\" stroke-width=\"" << svg::num(f / 16)
      << "\"/>\n";
    o << "<g class=\"title\" font-size=\"" << svg::num(written(f * title_scale)) << "\">\n";
    for (const Text &x : t.title)
        o << text_element(x);
    o << "</g>\n<g class=\"legend\" font-size=\"" << svg::num(f) << "\" stroke-width=\"" << svg::num(f / 8) << "\">\n";
    for (const auto &e : t.legend)
        o << "<line x1=\"" << svg::num(e.x0) << "\" y1=\"" << svg::num(e.y) << "\" x2=\"" << svg::num(e.x1)
          << "\" y2=\"" << svg::num(e.y) << "\" stroke=\"" << e.entry->colour << "\""
          << (e.entry->dash.empty() ? "" : " stroke-dasharray=\"" + e.entry->dash + "\"") << "/>\n"
          << text_element(e.name, "fill=\"" + e.entry->colour + "\"");
    o << "</g>\n<g class=\"axis-labels\" font-size=\"" << svg::num(f) << "\" fill=\"#444\">\n";
    for (const Text &x : t.scales)
        o << text_element(x);
    for (const Text &x : t.caption)
        o << text_element(x);
    o << "</g>\n";
    return o.str();
}

}  // namespace

// Takes the smallest of three limits: 1.75 % of the longer side, and what the labels on either
// scale leave room for. A 4000 by 20 picture would get 70 by the first, but its height allows 20 /
// 4 / 1.5, so 3.33. The floor of 0.01 keeps the size from being written as zero.
double frame_font(int width, int height)
{
    double f = 0.0175 * std::max(width, height);
    // Five y scale labels a quarter of the height apart, and the x ones a
    // quarter of the width apart, the widest being the last.
    f = std::min(f, height / 4.0 / 1.5);
    std::string widest = "x " + std::to_string(width);
    f = std::min(f, width / 4.0 / (text_width(widest, 1.0) + 0.6));
    // As written, rounded down: the boxes are reckoned with the size the
    // document gives.
    return std::max(0.01, std::floor(f * 100) / 100);
}

Frame build_frame(const FrameContents &s, Layout &layout)
{
    const double f = frame_font(s.width, s.height), tf = written(f * title_scale), pad = 0.5 * f;
    const Box picture{0, 0, static_cast<double>(s.width), static_cast<double>(s.height)};
    const Box content = united(picture, s.extent);
    FrameTexts t;
    t.scales = scale_texts(s, content, f);
    Box bounds = content;
    for (const Text &x : t.scales)
        bounds = united(bounds, text_box(x, f));
    double x0 = bounds.x0 - pad, x1 = bounds.x1 + pad;
    double need = widest_word(s.title, tf);
    for (const std::string &c : s.caption)
        need = std::max(need, widest_word(c, f));
    for (const LegendEntry &e : s.legend)
        need = std::max(need, 2.4 * f + text_width(e.name, f));
    x1 = std::max(x1, x0 + need + 2 * pad);

    // Above the content: the title, then the legend rows.
    double y = 0;
    for (const std::string &line : wrapped_groups(s.title, tf, x1 - x0 - 2 * pad)) {
        t.title.push_back({line, x0 + pad, y + 0.8 * tf, Anchor::start});
        y += 1.25 * tf;
    }
    t.legend = legend_rows(s, f, x0 + pad, x1 - pad, y);
    double shift = bounds.y0 - 0.3 * f - y;
    for (Text &x : t.title)
        x.y += shift;
    for (auto &e : t.legend)
        e.name.y += shift, e.y += shift;

    // Below the content and its x scale: the caption lines.
    y = bounds.y1;
    for (const std::string &c : s.caption)
        for (const std::string &line : wrapped(c, f, x1 - x0 - 2 * pad)) {
            t.caption.push_back({line, x0 + pad, y + 0.4 * f + 0.8 * f, Anchor::start});
            y += 1.4 * f;
        }
    const Box view{x0, shift - pad, x1, y + pad};

    for (const Text &x : t.title)
        layout.take(text_box(x, tf));
    for (const auto &e : t.legend)
        layout.take(text_box(e.name, f));
    for (const auto *texts : {&t.scales, &t.caption})
        for (const Text &x : *texts)
            layout.take(text_box(x, f));
    return {f, picture, frame_head(s, t, view, f), "</svg>\n"};
}

}  // namespace vantro::tool
