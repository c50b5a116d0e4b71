// Reading points line by line and writing one output line per input line.
#include "stream.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <ostream>
#include <stdexcept>

namespace vantro::tool {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The separator goes in front of the parts after the first, so one part comes back unchanged and
// an empty list gives an empty string.
std::string join(const std::vector<std::string> &parts, const std::string &separator)
{
    std::string o;
    for (size_t k = 0; k < parts.size(); ++k)
        o += (k ? separator : "") + parts[k];
    return o;
}

std::string input_names(const std::vector<Input> &inputs)
{
    std::vector<std::string> names;
    for (const auto &i : inputs)
        names.push_back(i.name);
    return join(names, " ");
}

// --- splitting lines ------------------------------------------------------------

struct Fields {
    std::vector<std::string> values;
    std::string comment;  // a trailing "# ...", carried to the output
};

// Values separated by blanks or by one comma (blanks around it allowed); a
// "#" starts a comment that runs to the end of the line. A line that breaks
// these rules is refused, or with `lenient` split anyway, commas that meet
// taken as one, for the columns it carries along.
Fields split_text(const std::string &line, bool lenient = false)
{
    Fields f;
    // The comment is cut off before any splitting, so commas and blanks after the # are not taken
    // for separators. Without a # the position is npos, and substr(0, npos) takes the whole line.
    size_t end = line.find('#');
    if (end != std::string::npos)
        f.comment = line.substr(end);
    std::string data = line.substr(0, end);
    bool comma = false;  // a comma since the last value
    // The loop header does not advance i; each branch must move it on, or the loop would not end.
    for (size_t i = 0; i < data.size();) {
        if (is_blank(data[i])) {
            ++i;
        } else if (data[i] == ',') {
            // An empty list of values catches ",1" and the flag catches "1,,2". Blanks do not
            // reset the flag, so "1, ,2" is refused as well.
            if ((f.values.empty() || comma) && !lenient)
                throw BadInput("an empty value before a comma");
            comma = true;
            ++i;
        } else {
            size_t stop = data.find_first_of(" \t,", i);
            // When no separator follows, stop is npos and stop - i is still larger than what is
            // left, so substr stops at the end of the data.
            f.values.push_back(data.substr(i, stop - i));
            comma = false;
            i = stop == std::string::npos ? data.size() : stop;
        }
    }
    if (comma && !lenient)
        throw BadInput("an empty value after the last comma");
    return f;
}

// One CSV row: fields separated by commas, a field in double quotes may hold
// commas and doubled quotes. With `lenient`, a quote left open runs to the
// end of the line.
Fields split_csv(const std::string &line, bool lenient = false)
{
    Fields f;
    std::string cur;
    // was_quoted lasts until the next comma: once a field's quotes have closed, a further quote in
    // that field is kept as an ordinary character.
    bool quoted = false, was_quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c != '"')
                cur += c;
            else if (i + 1 < line.size() && line[i + 1] == '"')
                cur += line[++i];
            else
                quoted = false;
        } else if (c == '"' && !was_quoted && cur.find_first_not_of(" \t") == std::string::npos) {
            // A quote opens a quoted field only while nothing but blanks has been gathered, and
            // those blanks are dropped. In 5"x the quote is therefore plain text.
            quoted = was_quoted = true;
            cur.clear();
        } else if (c == ',') {
            f.values.push_back(cur);
            cur.clear();
            was_quoted = false;
        } else {
            cur += c;
        }
    }
    if (quoted && !lenient)
        throw BadInput("a quoted field without its closing quote");
    // The last field has no comma after it and is stored here. An empty line thus gives one empty
    // field, and "a," gives "a" and an empty one.
    f.values.push_back(cur);
    return f;
}

// Quotes a value only when it holds a comma, a quote or a newline, and doubles the quotes inside:
// a"b becomes "a""b". split_csv undoes both steps.
std::string csv_field(const std::string &v)
{
    if (v.find_first_of(",\"\n") == std::string::npos)
        return v;
    std::string o = "\"";
    for (char c : v)
        o += c == '"' ? std::string("\"\"") : std::string(1, c);
    return o + "\"";
}

std::string csv_row(const std::vector<std::string> &cells)
{
    std::vector<std::string> quoted;
    for (const auto &c : cells)
        quoted.push_back(csv_field(c));
    return join(quoted, ",");
}

// Strips spaces and tabs at both ends. A string of blanks alone has no first non-blank, and gives
// an empty string rather than a substr from npos.
std::string trimmed(const std::string &s)
{
    size_t a = s.find_first_not_of(" \t"), b = s.find_last_not_of(" \t");
    return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

std::string counted(size_t n, const std::string &noun)
{
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

// parse_int reads the number and this adds the lower bound, so 0 is accepted and -1 is refused
// with the flag's name in the message.
int parse_count(const std::string &what, const std::string &text)
{
    int n = parse_int(what, text);
    if (n < 0)
        throw BadInput(what + ": " + text + " is below 0");
    return n;
}

// --- writing lines ---------------------------------------------------------------

// The output lines of one run. The CSV header names the result columns as
// the command gives them, then the carried columns.
class Writer {
  public:
    Writer(std::ostream &out, const Output &output, std::vector<std::string> result_names)
        : out_(out), output_(output), result_names_(std::move(result_names))
    {
    }

    // The input's CSV header, with the names of the carried columns.
    void header(const std::string &line, const std::vector<std::string> &carried_names)
    {
        // Outside CSV output the header line is copied like a comment, once for each input. In CSV
        // output it is rebuilt from the result names and printed for the first input alone, so
        // several files give one table with one header.
        if (output_.mode != Mode::csv)
            pass(line);
        else if (!header_written_)
            emit(csv_row(with(result_names_, carried_names, "")));
        header_written_ = true;
    }

    // A line that holds no point, in its place.
    void pass(const std::string &line)
    {
        // JSON output wraps the line in an object so that each output line stays a JSON value;
        // text and CSV output repeat it unchanged.
        if (output_.mode == Mode::json)
            emit("{\"comment\": " + json_string(line) + "}");
        else
            emit(line);
    }

    void result(const Record &r, const std::vector<std::string> &carried, const std::string &comment)
    {
        switch (output_.mode) {
        case Mode::text: emit(join(with(r.columns(output_.format), carried, comment), " ")); break;
        case Mode::json: emit("{" + r.json_members(output_.format) + extras(carried, comment) + "}"); break;
        case Mode::csv:
            // The header came from the command's shape of a result; a result
            // of another shape would put its values under wrong names.
            if (r.names() != result_names_)
                throw std::logic_error("a result's columns differ from the command's header");
            // The comment is left out because CSV output goes with CSV input, and split_csv does
            // not fill it: a # inside a row is part of a field.
            emit(csv_row(with(r.columns(output_.format), carried, "")));
            break;
        }
    }

    // Writes the line that stands in for a result, so that output lines still match input lines.
    // The message itself appears in JSON output only; for text and CSV it is on standard error,
    // reported by Reader::point.
    void error(const std::string &message, const std::vector<std::string> &carried, const std::string &comment)
    {
        switch (output_.mode) {
        case Mode::text: emit(join(with({"error"}, carried, comment), " ")); break;
        case Mode::json:
            emit("{\"error\": " + json_string(message) + extras(carried, comment) + "}");
            break;
        case Mode::csv: {
            // The row is padded to the width of a result so that the carried columns stay under
            // their names. With three result columns and a carried 7 it reads error,,,7.
            std::vector<std::string> cells(result_names_.size());
            if (!cells.empty())
                cells[0] = "error";
            emit(csv_row(with(cells, carried, "")));
            break;
        }
        }
    }

  private:
    // cells is taken by value and extended, so passing result_names_ leaves the member as it was.
    // The comment becomes one last cell, which join then sets after a blank.
    static std::vector<std::string> with(std::vector<std::string> cells, const std::vector<std::string> &carried,
                                         const std::string &comment)
    {
        cells.insert(cells.end(), carried.begin(), carried.end());
        if (!comment.empty())
            cells.push_back(comment);
        return cells;
    }

    // The text starts with a comma because it is appended to members already written inside the
    // braces. Carried columns are written as strings, and an absent part adds nothing.
    static std::string extras(const std::vector<std::string> &carried, const std::string &comment)
    {
        std::string o;
        if (!carried.empty()) {
            std::vector<std::string> quoted;
            for (const auto &c : carried)
                quoted.push_back(json_string(c));
            o += ", \"columns\": [" + join(quoted, ", ") + "]";
        }
        if (!comment.empty())
            o += ", \"comment\": " + json_string(comment);
        return o;
    }

    void emit(const std::string &line) { out_ << line << '\n'; }

    std::ostream &out_;
    Output output_;
    std::vector<std::string> result_names_;
    bool header_written_ = false;
};

// --- reading inputs ---------------------------------------------------------------

class Reader {
  public:
    // Checks -d, -s and -c before any input is read, so a bad flag stops the run with no output.
    // inputs and fn are kept as references and must outlive the Reader.
    Reader(Io &io, const std::string &where, const std::vector<Input> &inputs, const PointFn &fn,
           const StreamFlags &flags)
        : io_(io), where_(where), inputs_(inputs), fn_(fn), output_(output_of(flags)),
          writer_(io.out, output_, fn.shape.names()), csv_(flags.csv)
    {
        skip_ = flags.skip.empty() ? 0 : parse_count("-s", flags.skip);
        // The list is split as a CSV row, so a column name that holds a comma can be given in
        // double quotes.
        if (!flags.columns.empty())
            column_names_ = split_csv(flags.columns).values;
        // After this check column_names_ is either empty or has one entry per input, which
        // read_header relies on when it indexes chosen_ by the same k.
        if (!column_names_.empty() && column_names_.size() != inputs.size())
            throw BadInput("-c: " + flags.columns + " names " + counted(column_names_.size(), "column") +
                           ", the command takes " + std::to_string(inputs.size()) + " (" + input_names(inputs) +
                           ")");
        // Text input has no header, so its columns are settled here once. With --csv they wait for
        // read_header, which sets them anew for each input.
        if (!csv_) {
            chosen_ = column_numbers(column_names_);
            refuse_repeats(chosen_);
        }
    }

    // Sends each line of one input to the writer, the header or point. Line numbers, the -s count
    // and the wait for a header start again with each call, while the status and the written
    // header carry over.
    void read(std::istream &in, const std::string &source)
    {
        std::string line;
        long lineno = 0;
        bool header = csv_;
        // Testing the output as well ends the loop once writing has failed, instead of reading on
        // through an input whose results go nowhere.
        while (io_.out && std::getline(in, line)) {
            // A UTF-8 byte order mark would otherwise stick to the first value or header name and
            // spoil its parsing or matching.
            if (++lineno == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0)
                line.erase(0, 3);
            // getline removes the newline but leaves the carriage return of a CRLF line, which
            // would end up in the last value or in the comment.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            std::string content = trimmed(line);
            // The order matters: skipped, blank and comment lines are passed before the header is
            // looked for, so the header is the first line that is none of these. Blank and comment
            // lines count towards -s too.
            if (lineno <= skip_ || content.empty() || content[0] == '#')
                writer_.pass(line);
            else if (header)
                read_header(line), header = false;
            else
                point(line, (source.empty() ? "" : source + ": ") + "line " + std::to_string(lineno));
        }
        // The loop also ends at the normal end of input; bad() singles out a read error from that.
        if (in.bad())
            throw BadInput("cannot read " + (source.empty() ? std::string("standard input") : source) + ": " +
                          std::strerror(errno));
    }

    int finish() const { return status_; }

  private:
    // Turns 1-based column numbers into 0-based indexes: "2,3" gives 1 and 2. Inputs without a
    // number take the column at their own position, so an empty list for two inputs gives 0 and 1.
    std::vector<size_t> column_numbers(const std::vector<std::string> &names) const
    {
        std::vector<size_t> chosen;
        for (const auto &n : names) {
            int c = parse_int("-c", trimmed(n));
            if (c < 1)
                throw BadInput("-c: column " + n + " is not 1 or more");
            chosen.push_back(static_cast<size_t>(c - 1));
        }
        for (size_t k = chosen.size(); k < inputs_.size(); ++k)
            chosen.push_back(k);
        return chosen;
    }

    // A column read for two inputs is a slip in -c or a header.
    void refuse_repeats(const std::vector<size_t> &chosen) const
    {
        for (size_t k = 0; k < chosen.size(); ++k)
            for (size_t j = 0; j < k; ++j)
                if (chosen[j] == chosen[k])
                    throw BadInput("-c: column " + std::to_string(chosen[k] + 1) + " is given for both " +
                                   inputs_[j].name + " and " + inputs_[k].name);
    }

    // Without -c, the header's columns named as the command's inputs (X, Y,
    // PAN, TILT, ...), whatever their case; none named: the first columns.
    std::vector<size_t> named_columns(const std::vector<std::string> &names) const
    {
        std::vector<size_t> chosen;
        std::vector<std::string> unnamed;
        for (const Input &i : inputs_) {
            std::vector<size_t> at;
            for (size_t k = 0; k < names.size(); ++k)
                if (same_name(names[k], i.name))
                    at.push_back(k);
            // Only a name that an input asks for must be unique; other columns may share a name
            // and are carried along.
            if (at.size() > 1)
                throw BadInput("the header has two columns named " + i.name + " (columns " +
                               std::to_string(at[0] + 1) + " and " + std::to_string(at[1] + 1) +
                               "); -c names the columns to read");
            if (at.empty())
                unnamed.push_back(i.name);
            else
                chosen.push_back(at[0]);
        }
        // With no name matched, the positions decide. Some but not all matched is refused below,
        // since falling back to positions could read the wrong columns.
        if (chosen.empty())
            return column_numbers({});
        if (!unnamed.empty())
            throw BadInput("the header names some of the values (" + input_names(inputs_) + ") but not " +
                           join(unnamed, " ") + "; -c names the columns to read");
        return chosen;
    }

    // The sizes are compared first because std::equal with three iterators reads as many
    // characters of b as a has. The casts are needed because tolower is undefined for negative
    // char values other than EOF.
    static bool same_name(const std::string &a, const std::string &b)
    {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
               });
    }

    // The CSV header: the columns chosen by -c (names or numbers) and the
    // names of the others.
    void read_header(const std::string &line)
    {
        // The header is split strictly, and an error here or below is not caught by read: it ends
        // the run, unlike an error in a point's line, which costs that line alone.
        std::vector<std::string> names = split_csv(line).values;
        for (auto &n : names)
            n = trimmed(n);
        // With -c, column_numbers({}) merely gives the list its full length; the loop below then
        // replaces each entry.
        chosen_ = column_names_.empty() ? named_columns(names) : column_numbers({});
        for (size_t k = 0; k < column_names_.size(); ++k) {
            const std::string c = trimmed(column_names_[k]);
            // Names given with -c must match in case, unlike the inputs' own names. A name is
            // tried before a number, so "2" picks a column headed 2 if there is one and otherwise
            // the second column.
            auto at = std::find(names.begin(), names.end(), c);
            if (at != names.end())
                chosen_[k] = static_cast<size_t>(at - names.begin());
            else if (!c.empty() && c.find_first_not_of("0123456789") == std::string::npos)
                chosen_[k] = column_numbers({c})[0];
            else
                throw BadInput("-c: the header has no column '" + c + "'");
        }
        // Checked after names and numbers have become indexes, so a name and a number that lead to
        // the same column are caught too.
        refuse_repeats(chosen_);
        writer_.header(line, carried(names));
    }

    // Picks the inputs' values in the order the command expects. For inputs X and Y, the line "5"
    // has no index 1 and is refused with "expects 2 values (X Y), got 1".
    std::vector<std::string> chosen_values(const std::vector<std::string> &fields) const
    {
        std::vector<std::string> values;
        for (size_t c : chosen_) {
            if (c >= fields.size() && column_names_.empty())
                throw BadInput("expects " + std::to_string(inputs_.size()) + " values (" + input_names(inputs_) +
                               "), got " + std::to_string(fields.size()));
            if (c >= fields.size())
                throw BadInput("has " + std::to_string(fields.size()) + " columns; -c takes column " +
                               std::to_string(c + 1));
            // split_csv keeps blanks around a field, so they are trimmed here for the parser;
            // split_text has already dropped them.
            values.push_back(csv_ ? trimmed(fields[c]) : fields[c]);
        }
        return values;
    }

    // Gives the fields that no input reads, in their order on the line. read_header uses it on the
    // names and point on the values, so the two stay aligned.
    std::vector<std::string> carried(const std::vector<std::string> &fields) const
    {
        std::vector<std::string> rest;
        for (size_t k = 0; k < fields.size(); ++k)
            if (std::find(chosen_.begin(), chosen_.end(), k) == chosen_.end())
                rest.push_back(fields[k]);
        return rest;
    }

    // Maps one line and writes one output line, whether a result or an error. A BadInput or
    // Failure is reported and the run goes on with the next line.
    void point(const std::string &line, const std::string &location)
    {
        // A line that does not split keeps its other columns too.
        const Fields fields = csv_ ? split_csv(line, true) : split_text(line, true);
        int bad = status_ok;
        std::string message;
        try {
            // The strict split is run for its exceptions alone. When it passes, it has found the
            // same fields as the lenient one, so the values above can be used.
            if (csv_)
                split_csv(line);
            else
                split_text(line);
            Record r = fn_(chosen_values(fields.values));
            writer_.result(r, carried(fields.values), fields.comment);
            // A result that is not finite is still written in its place; the message and the
            // raised status tell of it.
            if (!r.finite())
                status_ = std::max(status_, report_error(io_, where_ + ": " + location,
                                                         "the result is not a finite number", status_failure));
            return;
        } catch (const BadInput &e) {
            bad = status_bad_input;
            message = e.what();
        } catch (const Failure &e) {
            bad = status_failure;
            message = e.what();
        }
        // report_error hands back the status it was given, and max keeps the worst: bad input (2)
        // outranks a failure (1), and a later good line does not lower it.
        status_ = std::max(status_, report_error(io_, where_ + ": " + location, message, bad));
        writer_.error(message, carried(fields.values), fields.comment);
    }

    Io &io_;
    std::string where_;
    const std::vector<Input> &inputs_;
    const PointFn &fn_;
    // Must stay declared before writer_: members are initialised in declaration order, and writer_
    // is built from output_.
    Output output_;
    Writer writer_;
    bool csv_;
    long skip_ = 0;
    std::vector<std::string> column_names_;
    // The 0-based column of each input, in the order of inputs_.
    std::vector<size_t> chosen_;
    int status_ = status_ok;
};

}  // namespace

std::vector<std::string> csv_fields(const std::string &line) { return split_csv(line).values; }

Output output_of(const StreamFlags &flags)
{
    Output o;
    // JSON wins when both flags are given. Reader still takes flags.csv for the input, so --csv
    // with --json reads CSV and writes JSON.
    o.mode = flags.json ? Mode::json : flags.csv ? Mode::csv : Mode::text;
    // Without -d the format keeps its own default for the decimals; with it, 0 to 20 are accepted.
    if (!flags.decimals.empty()) {
        o.format.decimals = parse_count("-d", flags.decimals);
        if (o.format.decimals > 20)
            throw BadInput("-d: " + flags.decimals + " is above 20");
    }
    return o;
}

void print_record(Io &io, const Output &output, const Record &record)
{
    switch (output.mode) {
    case Mode::text: io.out << record.text(output.format) << '\n'; break;
    case Mode::json: io.out << record.json(output.format) << '\n'; break;
    case Mode::csv: io.out << csv_row(record.names()) << '\n' << csv_row(record.columns(output.format)) << '\n'; break;
    }
}

int map_inputs(Io &io, const std::string &where, const std::vector<Input> &inputs, const PointFn &fn,
               const StreamFlags &flags)
{
    // One Reader serves all the inputs, so the CSV header is printed once and the status returned
    // covers them all.
    Reader reader(io, where, inputs, fn, flags);
    if (flags.args.empty())
        reader.read(io.in, "");
    for (const auto &name : flags.args) {
        if (name == "-") {
            reader.read(io.in, "");
            continue;
        }
        // Binary mode leaves line ends untouched on every platform; read removes the carriage
        // returns itself.
        std::ifstream file(name, std::ios::binary);
        // Files are opened one at a time as their turn comes, so the output of earlier inputs has
        // already been written when a later one cannot be opened and ends the run.
        if (!file)
            throw BadInput("cannot read " + name + ": " + std::strerror(errno));
        reader.read(file, name);
    }
    return reader.finish();
}

}  // namespace vantro::tool
