// The fit: Levenberg-Marquardt (Eigen) on the library's own model of an
// observation, reweighted against mis-clicked rows.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <utility>

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>

#include "calibration.h"
#include "internal.h"
#include "context/context.h"
#include "misalignment/compensate.h"
#include "misalignment/offset.h"
#include "numbers/numeric.h"
#include "vantro.h"

namespace vantro::calibration {
namespace {

using Eigen::Index;
using Eigen::MatrixXd;
using Eigen::VectorXd;

// The direction of the compensation the picture centre follows (see
// calibration.h): the only place the convention enters the model.
constexpr int centre_follows_flag = 1;

// The compensation leaves a direction untouched while both offsets lie
// within 0.01 degree of 0, and its turn on the sphere takes the pan change
// from the arc cosine of a float near -1, which moves in steps of about
// 6e-8 / b rad for a pan offset of b rad (0.02 degree at 0.01 degree, 0.0004
// at 0.5). The offsets' differences span 0.1 degree: wide enough to reach
// beyond the band from an offset of 0, where every fit starts, and for those
// steps to stay small against the change.
constexpr double offset_step_deg = 0.05;

// Steps of the landmarks' differences: large enough that the float model's
// rounding (about 1e-4 px) stays far below the change, small enough that the
// model is straight over them; the fields of view's likewise, relative.
constexpr double angle_step_deg = 0.005;
constexpr double fov_step_fraction = 1e-4;

// The projections keep the sine law within 0.1 rad of the axis and apply the
// lens law beyond, so a row's pixel jumps where its off-axis angle crosses
// that limit: a difference across it is wrong for that row. The cost itself
// is always the model's, and the solver's step control refuses steps that
// carry rows across the jump and make the fit worse; a row or two with a
// wrong slope only slows the descent.

// The robust loss: Cauchy weights 1 / (1 + (e / c)^2) on each row's residual
// length e, with c = 2.3849 s (95 % efficiency for Gaussian noise) and s the
// residuals' scale from their median (the median length of a 2-D Gaussian
// residual is 1.1774 sigma). Pixels are whole numbers, so the scale is not
// taken below half a pixel. A row is set aside when its residual exceeds 5 s
// and 3 px: a mis-click, not the rounding to whole pixels (at most 0.71 px)
// or a lens's small departures from its model.
constexpr double cauchy_factor = 2.3849;
constexpr double median_to_sigma = 1.0 / 1.1774;
constexpr double min_scale_px = 0.5;
constexpr double set_aside_scales = 5.0;
constexpr double min_set_aside_px = 3.0;
constexpr int reweightings = 12;
constexpr int reclassifications = 4;

// The variance of the rounding to whole pixels, per axis (uniform over one
// pixel): the uncertainties are not reckoned below it even when the
// residuals happen to be smaller.
constexpr double rounding_variance_px2 = 1.0 / 12.0;

// Uncertainties above these leave a quantity undetermined: a tenth of a
// degree is already a few pixels at a wide zoom, and more than many
// misalignments are in all.
constexpr double undetermined_offset_sd_deg = 0.1;
constexpr double undetermined_fov_sd_fraction = 0.01;
// A direction of the normal matrix (scaled to unit diagonal) this much
// weaker than its strongest is one the data do not constrain.
constexpr double singular_ratio = 1e-12;

std::string number(double v, const char *format = "%.6g")
{
    char buf[48];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

struct ContextCloser {
    void operator()(vantro_context *c) const { context::destroy(c); }
};
using ContextHandle = std::unique_ptr<vantro_context, ContextCloser>;

// A float context that never reads the calibration file: the model sets
// everything it uses.
ContextHandle model_context(const Camera &camera)
{
    ContextHandle c(context::create(true, context::Calibration::skip));
    if (c) {
        context::set_pic_dim(*c, camera.width, camera.height);
        context::set_pic_rot(*c, camera.rotation);
        c->projection_type = camera.model;
    }
    return c;
}

struct Fov {
    float h;
    float v;  // NaN: derived from h as the library derives it
};

void set_fov(vantro_context &c, Fov f)
{
    context::set_horiz_fov_f(c, f.h);
    if (std::isnan(f.v))
        c.vert_fov_set = 0;
    else
        context::set_vert_fov_f(c, f.v);
}

// The continuous pixel of a screen position: the library's conversion
// without its rounding to whole pixels.
struct PixelF {
    double x, y;
};

PixelF pixel_of(const vantro_context &c, float sx, float sy)
{
    return {((static_cast<double>(sx) + 1.0) * 0.5) * c.pic_width,
            ((1.0 - static_cast<double>(sy)) * 0.5) * c.pic_height};
}

struct ZoomGroup {
    float zoom;
    std::vector<size_t> rows;
    bool pinned = false;
    Index offset_at = -1;  // pan, tilt offset; -1 when pinned
    Index fov_at = -1;     // hfov, vfov; -1 when not fitted
    Fov start{};           // with fit_fov: where the fit starts
};

struct LandmarkGroup {
    long id;
    std::vector<size_t> rows;
    Index at = -1;  // pan, tilt
};

// The observations laid out in groups and parameters, and the model of each
// row.
class Model {
  public:
    Model(const std::vector<Observation> &rows, const Camera &camera, const Options &options)
        : rows_(rows), camera_(camera), options_(options), ctx_(model_context(camera))
    {
        std::map<float, size_t> zoom_of;
        std::map<long, size_t> landmark_of;
        for (const Observation &o : rows)
            zoom_of.emplace(o.zoom, 0);
        for (auto &[z, k] : zoom_of) {
            k = zooms_.size();
            zooms_.push_back({z, {}});
        }
        for (size_t i = 0; i < rows.size(); ++i) {
            const Observation &o = rows[i];
            auto [at, added] = landmark_of.emplace(o.landmark, landmarks_.size());
            if (added)
                landmarks_.push_back({o.landmark, {}});
            row_zoom_.push_back(zoom_of[o.zoom]);
            row_landmark_.push_back(at->second);
            zooms_[row_zoom_.back()].rows.push_back(i);
            landmarks_[at->second].rows.push_back(i);
        }
        std::sort(landmarks_.begin(), landmarks_.end(), [](auto &a, auto &b) { return a.id < b.id; });
        for (size_t l = 0; l < landmarks_.size(); ++l)
            for (size_t i : landmarks_[l].rows)
                row_landmark_[i] = l;
        Index n = 0;
        for (ZoomGroup &z : zooms_) {
            z.pinned = options.relative_to && *options.relative_to == z.zoom;
            if (!z.pinned) {
                z.offset_at = n;
                n += 2;
            }
        }
        if (options.fit_fov)
            for (ZoomGroup &z : zooms_) {
                z.fov_at = n;
                n += 2;
            }
        for (LandmarkGroup &l : landmarks_) {
            l.at = n;
            n += 2;
        }
        parameters_ = n;
    }

    bool have_context() const { return ctx_ != nullptr; }
    const std::vector<Observation> &rows() const { return rows_; }
    const Camera &camera() const { return camera_; }
    const Options &options() const { return options_; }
    std::vector<ZoomGroup> &zooms() { return zooms_; }
    const std::vector<ZoomGroup> &zooms() const { return zooms_; }
    const std::vector<LandmarkGroup> &landmarks() const { return landmarks_; }
    Index parameters() const { return parameters_; }
    size_t zoom_of(size_t row) const { return row_zoom_[row]; }
    size_t landmark_of(size_t row) const { return row_landmark_[row]; }

    // The fields of view of a row when they are not fitted.
    Fov given_fov(size_t row) const
    {
        const Observation &o = rows_[row];
        if (!std::isnan(camera_.hfov_deg))
            return {camera_.hfov_deg, camera_.vfov_deg};
        return {o.hfov_deg, o.vfov_deg};
    }

    Fov fov(size_t row, const VectorXd &x) const
    {
        const ZoomGroup &z = zooms_[row_zoom_[row]];
        if (z.fov_at < 0)
            return given_fov(row);
        return {static_cast<float>(x[z.fov_at]), static_cast<float>(x[z.fov_at + 1])};
    }

    misalignment::Offset<float> offset(size_t row, const VectorXd &x) const
    {
        const ZoomGroup &z = zooms_[row_zoom_[row]];
        if (z.offset_at < 0)
            return {0.0f, 0.0f};
        return {static_cast<float>(x[z.offset_at]), static_cast<float>(x[z.offset_at + 1])};
    }

    // Where the model puts row i's landmark: the library's lookup fade,
    // compensation and float projection, in that order.
    PixelF predict(size_t i, const VectorXd &x) const
    {
        const Observation &o = rows_[i];
        const misalignment::Offset<float> faded = misalignment::fade_f(offset(i, x), o.tilt_deg);
        const misalignment::Direction<float> centre =
            misalignment::compensate_f(faded, centre_follows_flag, o.pan_deg, o.tilt_deg);
        vantro_context &c = *ctx_;
        context::set_pantilt_f(c, centre.pan_deg, centre.tilt_deg);
        set_fov(c, fov(i, x));
        const LandmarkGroup &l = landmarks_[row_landmark_[i]];
        float sx = 0, sy = 0;
        vantro_ptz_to_screen(&c, &sx, &sy, static_cast<float>(x[l.at]), static_cast<float>(x[l.at + 1]));
        return pixel_of(c, sx, sy);
    }

    // The direction seen at a row's pixel by a camera looking along the
    // motor direction: where a landmark's fit starts.
    std::pair<float, float> seen_at(size_t i, Fov f) const
    {
        const Observation &o = rows_[i];
        vantro_context &c = *ctx_;
        context::set_pantilt_f(c, o.pan_deg, o.tilt_deg);
        set_fov(c, f);
        const float sx = static_cast<float>(2.0 * o.x_px / c.pic_width - 1.0);
        const float sy = static_cast<float>(1.0 - 2.0 * o.y_px / c.pic_height);
        float pan = 0, tilt = 0;
        vantro_screen_to_ptz(&c, &pan, &tilt, sx, sy);
        return {pan, tilt};
    }

    // How far from the picture centre a direction `pan_deg`, `tilt_deg` off
    // the axis lands, in pixels, with the fields of view of a row.
    double centre_distance_px(Fov f, float pan_deg, float tilt_deg) const
    {
        vantro_context &c = *ctx_;
        context::set_pantilt_f(c, 0.0f, 0.0f);
        set_fov(c, f);
        float sx = 0, sy = 0;
        vantro_ptz_to_screen(&c, &sx, &sy, pan_deg, tilt_deg);
        const PixelF p = pixel_of(c, sx, sy), centre = pixel_of(c, 0.0f, 0.0f);
        return std::hypot(p.x - centre.x, p.y - centre.y);
    }

  private:
    const std::vector<Observation> &rows_;
    Camera camera_;
    Options options_;
    ContextHandle ctx_;
    std::vector<ZoomGroup> zooms_;
    std::vector<LandmarkGroup> landmarks_;
    std::vector<size_t> row_zoom_, row_landmark_;
    Index parameters_ = 0;
};

// The weighted residuals of every row (x and y) and their Jacobian, for
// Eigen's Levenberg-Marquardt.
struct Residuals : Eigen::DenseFunctor<double> {
    Residuals(const Model &p, const std::vector<double> &weights, long &evaluations)
        : Eigen::DenseFunctor<double>(static_cast<int>(p.parameters()), static_cast<int>(2 * p.rows().size())),
          problem(p), root_weights(weights.size()), evaluations(evaluations)
    {
        for (size_t i = 0; i < weights.size(); ++i)
            root_weights[i] = std::sqrt(weights[i]);
        // Which rows each parameter moves.
        affected.resize(static_cast<size_t>(p.parameters()));
        for (const ZoomGroup &z : p.zooms()) {
            for (Index at : {z.offset_at, z.fov_at})
                if (at >= 0)
                    affected[at] = affected[at + 1] = &z.rows;
        }
        for (const LandmarkGroup &l : p.landmarks())
            affected[l.at] = affected[l.at + 1] = &l.rows;
    }

    int operator()(const VectorXd &x, VectorXd &f) const
    {
        for (size_t i = 0; i < problem.rows().size(); ++i) {
            const PixelF p = problem.predict(i, x);
            const Observation &o = problem.rows()[i];
            f[2 * i] = root_weights[i] * (p.x - o.x_px);
            f[2 * i + 1] = root_weights[i] * (p.y - o.y_px);
        }
        evaluations += static_cast<long>(problem.rows().size());
        return 0;
    }

    // Central differences, column by column over the rows the parameter
    // moves; see the constants above for the places the model jumps.
    int df(const VectorXd &x, MatrixXd &jac) const
    {
        jac.setZero();
        VectorXd probe = x;
        for (Index j = 0; j < x.size(); ++j) {
            const Index other = offset_partner(j);
            const double step = is_fov(j) ? std::fabs(x[j]) * fov_step_fraction
                                : other >= 0 ? offset_step_deg
                                             : angle_step_deg;
            const double hi = x[j] + step, lo = x[j] - step;
            for (size_t i : *affected[j]) {
                probe[j] = hi;
                const PixelF a = problem.predict(i, probe);
                probe[j] = lo;
                const PixelF b = problem.predict(i, probe);
                probe[j] = x[j];
                jac(2 * i, j) = root_weights[i] * (a.x - b.x) / (hi - lo);
                jac(2 * i + 1, j) = root_weights[i] * (a.y - b.y) / (hi - lo);
            }
            evaluations += 2 * static_cast<long>(affected[j]->size());
        }
        return 0;
    }

    bool is_fov(Index j) const
    {
        for (const ZoomGroup &z : problem.zooms())
            if (z.fov_at >= 0 && (j == z.fov_at || j == z.fov_at + 1))
                return true;
        return false;
    }

    // The other offset of the same zoom, or -1 for a parameter that is no
    // offset.
    Index offset_partner(Index j) const
    {
        for (const ZoomGroup &z : problem.zooms())
            if (z.offset_at >= 0 && (j == z.offset_at || j == z.offset_at + 1))
                return j == z.offset_at ? j + 1 : j - 1;
        return -1;
    }

    const Model &problem;
    std::vector<double> root_weights;
    std::vector<const std::vector<size_t> *> affected;
    long &evaluations;
};

bool converged(Eigen::LevenbergMarquardtSpace::Status s)
{
    using namespace Eigen::LevenbergMarquardtSpace;
    switch (s) {
    case RelativeReductionTooSmall:
    case RelativeErrorTooSmall:
    case RelativeErrorAndReductionTooSmall:
    case CosinusTooSmall:
    // The tolerances are below what the float model can resolve: no step
    // improves the fit any further.
    case FtolTooSmall:
    case XtolTooSmall:
    case GtolTooSmall:
        return true;
    default:
        return false;
    }
}

struct Solve {
    bool converged;
    double cost;  // half the sum of the squared weighted residuals
};

Solve solve(const Model &p, const std::vector<double> &weights, VectorXd &x, long &evaluations)
{
    Residuals r(p, weights, evaluations);
    Eigen::LevenbergMarquardt<Residuals> lm(r);
    // Relative changes below these are the float model's rounding.
    lm.setFtol(1e-9);
    lm.setXtol(1e-9);
    lm.setMaxfev(std::max<long>(1, p.options().max_iterations));
    const auto status = lm.minimize(x);
    return {converged(status), 0.5 * lm.fnorm() * lm.fnorm()};
}

double median(std::vector<double> v)
{
    if (v.empty())
        return 0.0;
    const size_t mid = v.size() / 2;
    std::nth_element(v.begin(), v.begin() + static_cast<long>(mid), v.end());
    return v[mid];
}

std::vector<double> residual_lengths(const Model &p, const VectorXd &x)
{
    std::vector<double> e(p.rows().size());
    for (size_t i = 0; i < e.size(); ++i) {
        const PixelF q = p.predict(i, x);
        e[i] = std::hypot(q.x - p.rows()[i].x_px, q.y - p.rows()[i].y_px);
    }
    return e;
}

double scale_of(const std::vector<double> &lengths, const std::vector<bool> &kept)
{
    std::vector<double> v;
    for (size_t i = 0; i < lengths.size(); ++i)
        if (kept[i])
            v.push_back(lengths[i]);
    return std::max(min_scale_px, median(v) * median_to_sigma);
}

Outcome refuse(Problem problem, std::string message) { return {problem, std::move(message), {}}; }

bool finite_row(const Observation &o)
{
    return std::isfinite(o.zoom) && std::isfinite(o.pan_deg) && std::isfinite(o.tilt_deg) && std::isfinite(o.x_px) &&
           std::isfinite(o.y_px);
}

bool usable_fov(float f) { return f > 0.0f && f < 180.0f; }

std::string line_text(const Observation &o) { return "line " + std::to_string(o.line); }

// Values that no fit can use, named by their line.
std::optional<Outcome> check_values(const Model &p)
{
    const Options &opt = p.options();
    const Camera &cam = p.camera();
    if (opt.pan_steps == 0 || opt.tilt_steps == 0 || opt.pan_steps > 2147483647u || opt.tilt_steps > 2147483647u)
        return refuse(Problem::bad_value, "the motor steps of a full turn are whole numbers from 1 to 2147483647");
    if (cam.width <= 0 || cam.height <= 0)
        return refuse(Problem::bad_value, "the picture size is positive");
    if (!std::isnan(cam.hfov_deg) && !usable_fov(cam.hfov_deg))
        return refuse(Problem::bad_value, "the horizontal field of view lies between 0 and 180 degrees");
    if (!std::isnan(cam.vfov_deg) && (!usable_fov(cam.vfov_deg) || std::isnan(cam.hfov_deg)))
        return refuse(Problem::bad_value,
                      "a vertical field of view lies between 0 and 180 degrees and comes with a horizontal one");
    if (p.rows().empty())
        return refuse(Problem::too_few_rows, "no observations");
    if (!p.have_context())
        return refuse(Problem::bad_value, "out of memory");
    for (const Observation &o : p.rows()) {
        if (!finite_row(o))
            return refuse(Problem::bad_value, line_text(o) + ": zoom, pan, tilt, x and y are finite numbers");
        if (!(std::fabs(o.tilt_deg) <= 270.0f))
            return refuse(Problem::bad_value, line_text(o) + ": tilt " + number(o.tilt_deg) +
                                                  " lies beyond 270 degrees (the other face is pan + 180 with a "
                                                  "tilt from 90 to 270)");
        if (!opt.fit_fov && std::isnan(cam.hfov_deg)) {
            if (std::isnan(o.hfov_deg))
                return refuse(Problem::bad_value, line_text(o) + ": no horizontal field of view for zoom " +
                                                      zoom_text(o.zoom) +
                                                      " (give it with --hfov, in an hfov column, or fit it)");
            if (!usable_fov(o.hfov_deg) || !(std::isnan(o.vfov_deg) || usable_fov(o.vfov_deg)))
                return refuse(Problem::bad_value,
                              line_text(o) + ": a field of view lies between 0 and 180 degrees");
        }
    }
    if (opt.relative_to) {
        const bool found = std::any_of(p.zooms().begin(), p.zooms().end(),
                                       [&](const ZoomGroup &z) { return z.zoom == *opt.relative_to; });
        if (!found)
            return refuse(Problem::bad_value,
                          "--relative-to " + zoom_text(*opt.relative_to) + ": no observations at that zoom");
    }
    return std::nullopt;
}

// Enough rows, from more than one pose, and from both faces (or a zoom
// pinned), for the offsets to be told apart from the landmarks' directions.
std::optional<Outcome> check_layout(const Model &p)
{
    const Options &opt = p.options();
    for (const ZoomGroup &z : p.zooms()) {
        const long own = (z.pinned ? 0 : 2) + (opt.fit_fov ? 2 : 0);
        const long need = own + 1;
        if (static_cast<long>(z.rows.size()) < need) {
            std::string what = z.pinned ? "" : "its offsets";
            if (opt.fit_fov)
                what += std::string(what.empty() ? "" : " and ") + "its fields of view";
            if (what.empty())
                what = "it";
            return refuse(Problem::too_few_rows, "zoom " + zoom_text(z.zoom) + " has " +
                                                     std::to_string(z.rows.size()) + " row" +
                                                     (z.rows.size() == 1 ? "" : "s") + "; fitting " + what +
                                                     " needs at least " + std::to_string(need));
        }
    }
    const long equations = 2 * static_cast<long>(p.rows().size());
    if (equations <= p.parameters())
        return refuse(Problem::too_few_rows, std::to_string(p.rows().size()) + " rows give " +
                                                 std::to_string(equations) + " equations for " +
                                                 std::to_string(p.parameters()) +
                                                 " unknowns (offsets, fields of view, landmark directions)");

    bool moved = false, both_faces = false;
    for (const LandmarkGroup &l : p.landmarks()) {
        std::set<std::pair<float, float>> poses;
        bool front = false, back = false;
        for (size_t i : l.rows) {
            const Observation &o = p.rows()[i];
            poses.insert({o.pan_deg, o.tilt_deg});
            (std::fabs(o.tilt_deg) > 90.0f ? back : front) = true;
        }
        moved = moved || poses.size() > 1;
        both_faces = both_faces || (front && back);
    }
    if (!moved)
        return refuse(Problem::one_pose,
                      "every landmark is seen from one pose only: turn the camera so that a landmark is seen at "
                      "two or more pan/tilt positions");
    if (!both_faces && !opt.relative_to)
        return refuse(Problem::one_face,
                      "no landmark is seen from both faces, so the offsets trade off with the landmarks' "
                      "directions: observe a landmark also at pan + 180 with the tilt past the zenith, or give "
                      "--relative-to ZOOM to fit the offsets relative to that zoom's");
    return std::nullopt;
}

// Where the fields of view of a zoom start when nothing gives them: the
// pixel distance between two sightings of one landmark against the angle
// between the two motor directions (front face only, small angles).
std::optional<float> estimated_hfov(const Model &p, const ZoomGroup &z)
{
    std::vector<double> focal_px;
    for (size_t a = 0; a < z.rows.size(); ++a)
        for (size_t b = a + 1; b < z.rows.size(); ++b) {
            const Observation &r = p.rows()[z.rows[a]], &s = p.rows()[z.rows[b]];
            if (r.landmark != s.landmark || std::fabs(r.tilt_deg) > 90.0f || std::fabs(s.tilt_deg) > 90.0f)
                continue;
            const double angle_deg = vantro_get_great_circle(r.pan_deg, r.tilt_deg, s.pan_deg, s.tilt_deg);
            const double d_px = std::hypot(r.x_px - s.x_px, r.y_px - s.y_px);
            if (angle_deg > 0.05 && d_px > 10.0)
                focal_px.push_back(d_px / (angle_deg * 3.141592653589793 / 180.0));
        }
    if (focal_px.empty())
        return std::nullopt;
    const double f = median(focal_px);
    return static_cast<float>(2.0 * std::atan(p.camera().width / (2.0 * f)) * 180.0 / 3.141592653589793);
}

float derived_vfov_start(const Camera &cam, float hfov)
{
    const double half = hfov * 3.141592653589793 / 360.0;
    return static_cast<float>(2.0 * std::atan(std::tan(half) * cam.height / cam.width) * 180.0 / 3.141592653589793);
}

std::optional<Outcome> start(Model &p, VectorXd &x)
{
    x = VectorXd::Zero(p.parameters());
    const Camera &cam = p.camera();
    for (ZoomGroup &z : p.zooms()) {
        if (z.fov_at < 0)
            continue;
        const Fov given = p.given_fov(z.rows.front());
        float h = given.h;
        if (std::isnan(h)) {
            const std::optional<float> e = estimated_hfov(p, z);
            if (!e || !usable_fov(*e))
                return refuse(Problem::not_determined,
                              "the fields of view at zoom " + zoom_text(z.zoom) +
                                  " are not determined: no landmark is seen from two poses at that zoom");
            h = *e;
        }
        const float v = std::isnan(given.v) ? derived_vfov_start(cam, h) : given.v;
        z.start = {h, v};
        x[z.fov_at] = h;
        x[z.fov_at + 1] = v;
    }
    for (const LandmarkGroup &l : p.landmarks()) {
        // The sighting nearest the picture centre, on the front face if
        // there is one.
        size_t best = l.rows.front();
        double best_score = INFINITY;
        for (size_t i : l.rows) {
            const Observation &o = p.rows()[i];
            const double score = std::hypot(o.x_px - cam.width / 2.0, o.y_px - cam.height / 2.0) +
                                 (std::fabs(o.tilt_deg) > 90.0f ? 1e9 : 0.0);
            if (score < best_score) {
                best_score = score;
                best = i;
            }
        }
        const ZoomGroup &z = p.zooms()[p.zoom_of(best)];
        const Fov f = z.fov_at >= 0 ? z.start : p.given_fov(best);
        const auto [pan, tilt] = p.seen_at(best, f);
        x[l.at] = pan;
        x[l.at + 1] = tilt;
    }
    return std::nullopt;
}

std::string not_converged(double cost)
{
    return "the fit did not converge (final cost " + number(cost) +
           " px^2): check the rows, the camera flags and the steps per turn";
}

struct Uncertainty {
    std::vector<double> sd;       // per parameter
    Index singular = -1;          // a parameter of a direction the data do not constrain
};

Uncertainty uncertainty(const Model &p, const std::vector<double> &weights, const VectorXd &x, double cost,
                        long kept_rows)
{
    long unused = 0;
    Residuals r(p, weights, unused);
    MatrixXd jac(2 * static_cast<Index>(p.rows().size()), p.parameters());
    r.df(x, jac);
    const MatrixXd normal = jac.transpose() * jac;
    const Index n = normal.rows();
    Uncertainty u{std::vector<double>(static_cast<size_t>(n), INFINITY), -1};
    VectorXd d(n);
    for (Index j = 0; j < n; ++j) {
        d[j] = std::sqrt(normal(j, j));
        if (!(d[j] > 0.0)) {
            u.singular = j;
            return u;
        }
    }
    const MatrixXd scaled = d.asDiagonal().inverse() * normal * d.asDiagonal().inverse();
    Eigen::SelfAdjointEigenSolver<MatrixXd> eigen(scaled);
    const VectorXd &values = eigen.eigenvalues();  // increasing
    if (!(values[0] > singular_ratio * values[n - 1])) {
        Index worst = 0;
        eigen.eigenvectors().col(0).cwiseAbs().maxCoeff(&worst);
        u.singular = worst;
        return u;
    }
    const long dof = std::max<long>(1, 2 * kept_rows - static_cast<long>(n));
    const double variance = std::max(2.0 * cost / static_cast<double>(dof), rounding_variance_px2);
    const MatrixXd inverse = eigen.eigenvectors() * values.cwiseInverse().asDiagonal() * eigen.eigenvectors().transpose();
    for (Index j = 0; j < n; ++j)
        u.sd[static_cast<size_t>(j)] = std::sqrt(variance * inverse(j, j)) / d[j];
    return u;
}

std::string quantity(const Model &p, Index j)
{
    for (const ZoomGroup &z : p.zooms()) {
        if (j == z.offset_at)
            return "the pan offset at zoom " + zoom_text(z.zoom);
        if (j == z.offset_at + 1 && z.offset_at >= 0)
            return "the tilt offset at zoom " + zoom_text(z.zoom);
        if (j == z.fov_at)
            return "the horizontal field of view at zoom " + zoom_text(z.zoom);
        if (j == z.fov_at + 1 && z.fov_at >= 0)
            return "the vertical field of view at zoom " + zoom_text(z.zoom);
    }
    for (const LandmarkGroup &l : p.landmarks())
        if (j == l.at || j == l.at + 1)
            return std::string("the ") + (j == l.at ? "pan" : "tilt") + " of landmark " + std::to_string(l.id);
    return "a parameter";
}

std::optional<Outcome> check_determined(const Model &p, const Uncertainty &u, const VectorXd &x)
{
    if (u.singular >= 0)
        return refuse(Problem::not_determined,
                      quantity(p, u.singular) +
                          " is not determined by the observations: it trades off with other unknowns. Add rows "
                          "that see the landmarks at other places of the picture and from both faces");
    for (const ZoomGroup &z : p.zooms()) {
        for (Index j : {z.offset_at, z.offset_at + 1}) {
            if (z.offset_at < 0)
                break;
            if (u.sd[static_cast<size_t>(j)] > undetermined_offset_sd_deg)
                return refuse(Problem::not_determined,
                              quantity(p, j) + " is not determined by the observations (standard deviation " +
                                  number(u.sd[static_cast<size_t>(j)], "%.3g") +
                                  " degrees): add rows that see the landmarks from both faces");
        }
        for (Index j : {z.fov_at, z.fov_at + 1}) {
            if (z.fov_at < 0)
                break;
            if (u.sd[static_cast<size_t>(j)] > undetermined_fov_sd_fraction * std::fabs(x[j]))
                return refuse(Problem::not_determined,
                              quantity(p, j) + " is not determined by the observations (standard deviation " +
                                  number(u.sd[static_cast<size_t>(j)], "%.3g") +
                                  " degrees): add rows that see the landmarks across the picture");
        }
    }
    return std::nullopt;
}

int rounded_steps(double steps) { return to_int_saturating(std::round(steps)); }

double wrapped_pan(double pan)
{
    double w = std::remainder(pan, 360.0);
    return w == -180.0 ? 180.0 : w;
}

// What the library makes of the written file at each zoom: its two texts go
// through the library's own table building and lookup.
void read_back(Result &r)
{
    ContextHandle c(context::create(true, context::Calibration::skip));
    if (!c)
        return;
    c->opt_offset = strdup(optical_text(r).c_str());
    c->mech_offset = strdup(mechanical_text);
    c->pan_rotation_steps = r.pan_steps;
    c->tilt_rotation_steps = r.tilt_steps;
    c->mo_status = 1;
    if (c->opt_offset == nullptr || c->mech_offset == nullptr || vantro_set_misalignment_data(c.get()) != 0)
        return;
    for (ZoomResult &z : r.zooms)
        vantro_get_misalignment_offset_f(c.get(), z.zoom, 0.0f, &z.pan_written_deg, &z.tilt_written_deg);
}

}  // namespace

Outcome fit(const std::vector<Observation> &rows, const Camera &camera, const Options &options)
{
    Model p(rows, camera, options);
    if (auto refused = check_values(p))
        return *refused;
    if (auto refused = check_layout(p))
        return *refused;
    VectorXd x;
    if (auto refused = start(p, x))
        return *refused;

    const size_t m = rows.size();
    long evaluations = 0;
    std::vector<double> weights(m, 1.0);
    Solve s = solve(p, weights, x, evaluations);
    if (!s.converged)
        return refuse(Problem::not_converged, not_converged(s.cost));

    // Reweighting with the Cauchy loss, until the weights settle.
    std::vector<bool> kept(m, true);
    for (int round = 0; round < reweightings; ++round) {
        const std::vector<double> e = residual_lengths(p, x);
        const double c = cauchy_factor * scale_of(e, kept);
        double change = 0.0;
        for (size_t i = 0; i < m; ++i) {
            const double w = 1.0 / (1.0 + (e[i] / c) * (e[i] / c));
            change = std::max(change, std::fabs(w - weights[i]));
            weights[i] = w;
        }
        s = solve(p, weights, x, evaluations);
        if (!s.converged)
            return refuse(Problem::not_converged, not_converged(s.cost));
        if (change < 0.01)
            break;
    }

    // The rows the loss set aside are dropped, and the rest fitted plainly,
    // until the set stays the same.
    std::vector<double> e = residual_lengths(p, x);
    double scale = scale_of(e, kept);
    for (int round = 0; round < reclassifications; ++round) {
        const double cut = std::max(set_aside_scales * scale, min_set_aside_px);
        std::vector<bool> next(m);
        for (size_t i = 0; i < m; ++i)
            next[i] = e[i] <= cut;
        if (round > 0 && next == kept)
            break;
        kept = next;
        for (size_t i = 0; i < m; ++i)
            weights[i] = kept[i] ? 1.0 : 0.0;
        s = solve(p, weights, x, evaluations);
        if (!s.converged)
            return refuse(Problem::not_converged, not_converged(s.cost));
        e = residual_lengths(p, x);
        scale = scale_of(e, kept);
    }
    const long kept_rows = static_cast<long>(std::count(kept.begin(), kept.end(), true));
    if (auto refused = check_layout(p); refused && kept_rows < static_cast<long>(m)) {
        refused->message += " (after setting aside " + std::to_string(m - static_cast<size_t>(kept_rows)) + " rows)";
        return *refused;
    }

    const Uncertainty u = uncertainty(p, weights, x, s.cost, kept_rows);
    if (auto refused = check_determined(p, u, x))
        return *refused;

    Outcome out;
    Result &r = out.result;
    r.cost = s.cost;
    r.evaluations = evaluations;
    r.pan_steps = options.pan_steps;
    r.tilt_steps = options.tilt_steps;
    for (size_t i = 0; i < m; ++i) {
        const PixelF q = p.predict(i, x);
        r.rows.push_back({rows[i].line, q.x - rows[i].x_px, q.y - rows[i].y_px, !kept[i]});
        if (!kept[i])
            r.set_aside.push_back(rows[i].line);
    }
    const double pan_deg_per_step = 360.0 / options.pan_steps, tilt_deg_per_step = 360.0 / options.tilt_steps;
    for (const ZoomGroup &g : p.zooms()) {
        ZoomResult z;
        z.zoom = g.zoom;
        z.rows = static_cast<long>(g.rows.size());
        z.pinned = g.pinned;
        if (g.offset_at >= 0) {
            z.pan_offset_deg = x[g.offset_at];
            z.tilt_offset_deg = x[g.offset_at + 1];
            z.pan_sd_deg = u.sd[static_cast<size_t>(g.offset_at)];
            z.tilt_sd_deg = u.sd[static_cast<size_t>(g.offset_at + 1)];
        }
        z.pan_offset_steps = z.pan_offset_deg / pan_deg_per_step;
        z.tilt_offset_steps = z.tilt_offset_deg / tilt_deg_per_step;
        z.pan_steps_written = rounded_steps(z.pan_offset_steps);
        z.tilt_steps_written = rounded_steps(z.tilt_offset_steps);
        const Fov f = p.fov(g.rows.front(), x);
        z.hfov_deg = f.h;
        z.vfov_deg = f.v;
        z.fov_fitted = g.fov_at >= 0;
        if (z.fov_fitted) {
            z.hfov_sd_deg = u.sd[static_cast<size_t>(g.fov_at)];
            z.vfov_sd_deg = u.sd[static_cast<size_t>(g.fov_at + 1)];
        }
        double sum = 0.0;
        long n = 0;
        for (size_t i : g.rows)
            if (kept[i]) {
                sum += e[i] * e[i];
                z.max_px = std::max(z.max_px, e[i]);
                ++n;
            }
        z.rms_px = n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
        z.half_pan_step_deg = pan_deg_per_step / 2;
        z.half_tilt_step_deg = tilt_deg_per_step / 2;
        z.half_pan_step_px = p.centre_distance_px(f, static_cast<float>(z.half_pan_step_deg), 0.0f);
        z.half_tilt_step_px = p.centre_distance_px(f, 0.0f, static_cast<float>(z.half_tilt_step_deg));
        r.zooms.push_back(z);
    }
    for (const LandmarkGroup &l : p.landmarks())
        r.landmarks.push_back({l.id, static_cast<long>(l.rows.size()), wrapped_pan(x[l.at]), x[l.at + 1],
                               u.sd[static_cast<size_t>(l.at)], u.sd[static_cast<size_t>(l.at + 1)]});
    read_back(r);
    return out;
}

}  // namespace vantro::calibration
