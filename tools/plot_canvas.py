"""The blank picture the tools' plots (proofs.py figures, soak.py) are drawn on."""
import os
import sys

FONT = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"


def canvas(tool, width, height, title, text_size, title_size):
    """(image, draw, text font) with the title written, or None without Pillow (said once)."""
    try:
        from PIL import Image, ImageDraw, ImageFont
    except ImportError:
        print("%s: the plot needs Pillow (apt-get install python3-pil)" % tool, file=sys.stderr)
        return None
    img = Image.new("RGB", (width, height), (250, 250, 252))
    d = ImageDraw.Draw(img)
    have = os.path.exists(FONT)
    font = ImageFont.truetype(FONT, text_size) if have else None
    big = ImageFont.truetype(FONT, title_size) if have else None
    d.text((70, 14 if title_size < 24 else 18), title, fill=(20, 24, 40), font=big)
    return img, d, font
