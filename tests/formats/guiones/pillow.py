"""Fixtures and references of the PNG and JPEG conformance tests, with Pillow.

  pillow.py png DIR     writes PNG files made by Pillow and ImageMagick into DIR
  pillow.py jpeg DIR    writes JPEG files made by Pillow and ImageMagick into DIR,
                        and orientacion-1.jpg to orientacion-8.jpg
  pillow.py leer DIR FICHERO...
                        for each file Pillow reads, DIR/NAME.ppm holds the picture
                        (16-bit samples reduced to their high byte, alpha dropped,
                        the EXIF orientation applied) and, for a palette picture,
                        DIR/NAME.pal its palette as red, green, blue bytes
"""
import os
import shutil
import subprocess
import sys

from PIL import Image, ImageOps

ANCHO, ALTO = 67, 45  # not a multiple of any block size


def patron():
    """Smooth gradients with some hard edges, as in a photograph."""
    im = Image.new("RGB", (ANCHO, ALTO))
    im.putdata([((x * 255) // (ANCHO - 1), (y * 255) // (ALTO - 1),
                 255 if (x // 8 + y // 8) % 2 else (x * y) % 256)
                for y in range(ALTO) for x in range(ANCHO)])
    return im


def magick(dir, fuente, nombre, *opciones, tipo=""):
    """ImageMagick's convert, when it is installed; `tipo` forces its kind of output file."""
    if shutil.which("convert") is None:
        return
    subprocess.run(["convert", fuente, *opciones, tipo + os.path.join(dir, nombre)], check=True)


def escribir_png(dir):
    im = patron()
    im.save(os.path.join(dir, "pil-rgb.png"))
    im.convert("RGBA").save(os.path.join(dir, "pil-rgba.png"))
    im.convert("L").save(os.path.join(dir, "pil-gris.png"))
    im.convert("LA").save(os.path.join(dir, "pil-gris-alfa.png"))
    im.convert("1").save(os.path.join(dir, "pil-1bit.png"))
    im.quantize(16).save(os.path.join(dir, "pil-paleta4.png"), bits=4)
    im.quantize(200).save(os.path.join(dir, "pil-paleta8.png"))
    gris16 = Image.new("I;16", (ANCHO, ALTO))
    gris16.putdata([(x * 977 + y * 331) % 65536 for y in range(ALTO) for x in range(ANCHO)])
    gris16.save(os.path.join(dir, "pil-gris16.png"))
    fuente = os.path.join(dir, "patron.ppm")
    im.save(fuente)
    magick(dir, fuente, "im-adam7.png", "-interlace", "PNG")
    magick(dir, fuente, "im-png8.png", "-colors", "100", tipo="PNG8:")
    magick(dir, fuente, "im-rgb48.png", "-depth", "16", tipo="PNG48:")
    magick(dir, fuente, "im-gris16.png", "-colorspace", "Gray", "-depth", "16")
    magick(dir, fuente, "im-gris2.png", "-colorspace", "Gray", "-depth", "2")
    os.remove(fuente)


def escribir_jpeg(dir):
    im = patron()
    for calidad in (30, 75, 95):
        for submuestreo, nombre in ((0, "444"), (1, "422"), (2, "420")):
            for progresivo in (False, True):
                im.save(os.path.join(dir, f"pil-q{calidad}-{nombre}{'-prog' if progresivo else ''}.jpg"),
                        quality=calidad, subsampling=submuestreo, progressive=progresivo)
    im.convert("L").save(os.path.join(dir, "pil-gris.jpg"), quality=85)
    im.convert("CMYK").save(os.path.join(dir, "pil-cmyk.jpg"), quality=90)
    fuente = os.path.join(dir, "patron.ppm")
    im.save(fuente)
    for calidad in (40, 92):
        for factor in ("1x1", "2x1", "2x2"):
            magick(dir, fuente, f"im-q{calidad}-{factor}.jpg", "-quality", str(calidad), "-sampling-factor", factor)
            magick(dir, fuente, f"im-q{calidad}-{factor}-prog.jpg", "-quality", str(calidad),
                   "-sampling-factor", factor, "-interlace", "JPEG")
    # Subsamplings TurboJPEG does not name.
    magick(dir, fuente, "im-q85-3x1.jpg", "-quality", "85", "-sampling-factor", "3x1")
    magick(dir, fuente, "im-q85-1x1-2x2-1x1.jpg", "-quality", "85", "-sampling-factor", "1x1,2x2,1x1")
    magick(dir, fuente, "im-gris.jpg", "-colorspace", "Gray", "-quality", "80")
    magick(dir, fuente, "im-cmyk.jpg", "-colorspace", "CMYK", "-quality", "90")
    os.remove(fuente)
    # Four quadrants of different colours, to tell every turn and mirror apart.
    cuadrantes = Image.new("RGB", (16, 8))
    cuadrantes.putdata([((255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0))[(x // 8) + 2 * (y // 4)]
                        for y in range(8) for x in range(16)])
    for orientacion in range(1, 9):
        exif = Image.Exif()
        exif[0x0112] = orientacion
        cuadrantes.save(os.path.join(dir, f"orientacion-{orientacion}.jpg"), quality=95, subsampling=0,
                        exif=exif.tobytes())


def leer(dir, ficheros):
    for fichero in ficheros:
        nombre = os.path.splitext(os.path.basename(fichero))[0]
        try:
            im = Image.open(fichero)
            im.load()
        except Exception:
            continue
        im = ImageOps.exif_transpose(im)
        if im.mode == "P":
            with open(os.path.join(dir, nombre + ".pal"), "wb") as f:
                f.write(bytes(im.getpalette()))
        if im.mode in ("I", "I;16", "I;16B"):
            gris = Image.new("L", im.size)
            gris.putdata([v >> 8 for v in im.getdata()])
            im = gris
        im.convert("RGB").save(os.path.join(dir, nombre + ".ppm"))


if __name__ == "__main__":
    orden, dir = sys.argv[1], sys.argv[2]
    {"png": lambda: escribir_png(dir), "jpeg": lambda: escribir_jpeg(dir),
     "leer": lambda: leer(dir, sys.argv[3:])}[orden]()
