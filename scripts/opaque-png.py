#!/usr/bin/env python3
# Makes the README's title picture from the frame the demo's scripted run
# captures: cgconv turns "DemoTitle.qnt" into a PNG, and this drops its alpha,
# which the capture leaves at 0, as the screenshot writers do (a PNG without
# alpha is copied as it is).
#   build/tests/tools/cgconv/cgconv topng build/tests/examples/demo_scripted/DemoTitle.qnt /tmp/t.png
#   python3 scripts/opaque-png.py /tmp/t.png docs/demo-title.png
import zlib,struct,sys
d=open(sys.argv[1],'rb').read()
i=8;idat=b'';hdr=None
while i<len(d):
  l=struct.unpack('>I',d[i:i+4])[0];t=d[i+4:i+8]
  if t==b'IHDR': hdr=d[i+8:i+8+l]
  if t==b'IDAT': idat+=d[i+8:i+8+l]
  i+=12+l
w,h=struct.unpack('>II',hdr[:8])
if hdr[8:10]==b'\x08\x02': open(sys.argv[2],'wb').write(d); sys.exit()
r=bytearray(zlib.decompress(idat)); stride=w*4+1
out=bytearray(); prev=bytearray(w*4)
for y in range(h):
  f=r[y*stride]; line=bytearray(r[y*stride+1:(y+1)*stride])
  for x in range(len(line)):
    a=line[x-4] if x>=4 else 0; b=prev[x]; c=prev[x-4] if x>=4 else 0
    if f==1: line[x]=(line[x]+a)&255
    elif f==2: line[x]=(line[x]+b)&255
    elif f==3: line[x]=(line[x]+((a+b)>>1))&255
    elif f==4:
      p=a+b-c; pa,pb,pc=abs(p-a),abs(p-b),abs(p-c)
      line[x]=(line[x]+(a if pa<=pb and pa<=pc else (b if pb<=pc else c)))&255
  prev=line; out+=b'\0'+bytes(v for k,v in enumerate(line) if k%4!=3)
def chunk(t,data): return struct.pack('>I',len(data))+t+data+struct.pack('>I',zlib.crc32(t+data)&0xffffffff)
png=b'\x89PNG\r\n\x1a\n'+chunk(b'IHDR',struct.pack('>IIBBBBB',w,h,8,2,0,0,0))+chunk(b'IDAT',zlib.compress(bytes(out),9))+chunk(b'IEND',b'')
open(sys.argv[2],'wb').write(png)
