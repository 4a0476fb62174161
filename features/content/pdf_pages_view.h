#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <qcoro/qcorotask.h>

// The pages of a PDF file, rendered one by one as their rows are first
// built, each page index once for the life of the model (the width of the
// first request stays). The page count is asked once.
class PdfPagesModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    // -1 until the count has arrived.
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    // The zoom of the page list, from 1 to 4.
    Q_PROPERTY(double zoom READ zoom WRITE setZoom NOTIFY zoomChanged)

public:
    enum Role { PageRole = Qt::UserRole + 1, ImageRole, ReadyRole, HeightRatioRole };
    static constexpr double kMaxZoom = 4.0;
    // A page not (yet) rendered: a white sheet of this width-to-height ratio.
    static constexpr double kPlaceholderRatio = 500.0 / 707.0;

    explicit PdfPagesModel(QObject *parent = nullptr);
    ~PdfPagesModel() override;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString path() const { return m_path; }
    void setPath(const QString &path);
    int count() const { return m_count; }
    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    int renderRequests() const { return m_requested.size(); }

    // The width in pixels: logical width × pixel ratio, rounded half away
    // from zero.
    Q_INVOKABLE static int pixelWidth(double logicalWidth, double pixelRatio);
    // A pinch starts or ends; its scale multiplies the zoom it started at.
    Q_INVOKABLE void pinchActive(bool active);
    Q_INVOKABLE void pinchScale(double scale);
    Q_INVOKABLE void zoomBy(double factor) { setZoom(m_zoom * factor); }
    // Page index is shown at this width: renders it the first time only.
    Q_INVOKABLE void requestPage(int index, int widthPixels);

signals:
    void pathChanged();
    void countChanged();
    void zoomChanged();
    void pageReady(int index);

private:
    QCoro::Task<void> askCount();
    QCoro::Task<void> render(int index, int widthPixels);

    QString m_path;
    int m_count = -1;
    double m_zoom = 1.0;
    double m_pinchStart = 1.0;
    QHash<int, bool> m_requested;
    QHash<int, QImage> m_images;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// The first page of a PDF file as a still picture (the library card's
// thumbnail), rendered once at the width it is given in pixels.
class PdfThumbnailState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString path READ path WRITE setPath NOTIFY pathChanged)
    Q_PROPERTY(int widthPixels READ widthPixels WRITE setWidthPixels NOTIFY pathChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)

public:
    explicit PdfThumbnailState(QObject *parent = nullptr);
    QString path() const { return m_path; }
    void setPath(const QString &path);
    int widthPixels() const { return m_width; }
    void setWidthPixels(int width);
    QImage image() const { return m_image; }

signals:
    void pathChanged();
    void imageChanged();

private:
    void refresh();
    QCoro::Task<void> render(QString path, int width);

    QString m_path;
    int m_width = 0;
    QImage m_image;
    QString m_renderedKey;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

// Draws an image fitted to its size (a rendered page).
class PdfPageImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)

public:
    explicit PdfPageImage(QQuickItem *parent = nullptr);
    QImage image() const { return m_image; }
    void setImage(const QImage &image);
    void paint(QPainter *painter) override;

signals:
    void imageChanged();

private:
    QImage m_image;
};
