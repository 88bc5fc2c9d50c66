<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ko_KR">
<context>
    <name>CNovaroDlg</name>
    <message>
        <source>Novaro</source>
        <translation>Novaro</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>업데이트</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>취소</translation>
    </message>
</context>
<context>
    <name>tavo::CNovaroDlg</name>
    <message>
        <source>Check for update</source>
        <translation>업데이트 확인</translation>
    </message>
    <message>
        <source>Found newer version.</source>
        <translation>새 버전을 찾았습니다.</translation>
    </message>
    <message>
        <source>Downloading...</source>
        <translation>다운로드 중...</translation>
    </message>
    <message>
        <source>Waiting...</source>
        <translation>기다리는 중...</translation>
    </message>
    <message>
        <source>Updating...</source>
        <translation>업데이트 중...</translation>
    </message>
    <message>
        <source>Complete to update.</source>
        <translation>업데이트를 완료했습니다.</translation>
    </message>
    <message>
        <source>It&apos;s already latest version.</source>
        <translation>이미 최신 버전입니다.</translation>
    </message>
    <message>
        <source>Failed to update</source>
        <translation>업데이트 실패</translation>
    </message>
    <message>
        <source>Failed to get application information.</source>
        <translation>애플리케이션 정보를 가져오지 못했습니다.</translation>
    </message>
    <message>
        <source>Failed to execute a file.</source>
        <translation>파일을 실행하지 못했습니다.</translation>
    </message>
    <message>
        <source>Failed to find file.</source>
        <translation>파일을 찾지 못했습니다.</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>마침</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>닫기</translation>
    </message>
    <message>
        <source>Downloading Application...</source>
        <translation>애플리케이션 다운로드 중...</translation>
    </message>
    <message>
        <source>Downloading: %1/%2</source>
        <translation>다운로드 중: %1/%2</translation>
    </message>
    <message>
        <source>Downloaded: %1/%2</source>
        <translation>다운로드 완료: %1/%2</translation>
    </message>
    <message>
        <source>Download Complete.</source>
        <translation>다운로드 완료.</translation>
    </message>
    <message>
        <source>Installed version: %1, offered version: %2</source>
        <translation>설치된 버전: %1, 제공 버전: %2</translation>
    </message>
    <message>
        <source>none</source>
        <translation>없음</translation>
    </message>
    <message>
        <source>Reason: %1</source>
        <translation>원인: %1</translation>
    </message>
    <message>
        <source>address refused (only https is used)</source>
        <translation>주소 거부됨 (https만 사용)</translation>
    </message>
    <message>
        <source>larger than expected</source>
        <translation>예상보다 큼</translation>
    </message>
    <message>
        <source>server not reachable</source>
        <translation>서버에 연결할 수 없음</translation>
    </message>
    <message>
        <source>the server stopped sending</source>
        <translation>서버가 전송을 멈춤</translation>
    </message>
    <message>
        <source>the server sent too slowly: not done within the time its size allows</source>
        <translation>서버 전송이 너무 느림: 크기에 허용된 시간 안에 끝나지 않음</translation>
    </message>
    <message>
        <source>download failed</source>
        <translation>다운로드 실패</translation>
    </message>
    <message>
        <source>the manifest address names no file</source>
        <translation>매니페스트 주소에 파일 이름이 없음</translation>
    </message>
    <message>
        <source>manifest: %1</source>
        <translation>매니페스트: %1</translation>
    </message>
    <message>
        <source>the manifest is not readable</source>
        <translation>매니페스트를 읽을 수 없음</translation>
    </message>
    <message>
        <source>the manifest has no entry for this program</source>
        <translation>매니페스트에 이 프로그램의 항목이 없음</translation>
    </message>
    <message>
        <source>the manifest gives no usable installer address</source>
        <translation>매니페스트에 사용할 수 있는 설치 파일 주소가 없음</translation>
    </message>
    <message>
        <source>the installer address names no usable file</source>
        <translation>설치 파일 주소에 사용할 수 있는 파일 이름이 없음</translation>
    </message>
    <message>
        <source>this Novaro was built without a publisher key and runs no installer</source>
        <translation>이 Novaro는 배포자 키 없이 빌드되어 설치 파일을 실행하지 않음</translation>
    </message>
    <message>
        <source>the installer is not signed</source>
        <translation>설치 파일에 서명이 없음</translation>
    </message>
    <message>
        <source>the offered version is not newer</source>
        <translation>제공 버전이 더 새롭지 않음</translation>
    </message>
    <message>
        <source>the manifest gives no installer size (at most %1)</source>
        <translation>매니페스트에 설치 파일 크기가 없음 (최대 %1)</translation>
    </message>
    <message>
        <source>installer: %1</source>
        <translation>설치 파일: %1</translation>
    </message>
    <message>
        <source>signature rejected: not this installer, size or version, or not the publisher&apos;s key</source>
        <translation>서명 거부됨: 이 설치 파일, 크기 또는 버전이 아니거나 배포자 키가 아님</translation>
    </message>
    <message>
        <source>the installer could not be made executable</source>
        <translation>설치 파일을 실행 가능하게 만들 수 없음</translation>
    </message>
    <message>
        <source>the installer did not start</source>
        <translation>설치 파일이 시작되지 않음</translation>
    </message>
    <message>
      <source>Detail (English): %1</source>
      <translation>세부 내용(영어): %1</translation>
    </message>
</context>
  <context>
    <name>tavo::CNovaroApp</name>
    <message>
      <source>Novaro</source>
      <translation>Novaro</translation>
    </message>
    <message>
      <source>An update is running already. Its window shows how far it is.</source>
      <translation>업데이트가 이미 실행 중입니다. 진행 상황은 그 창에 표시됩니다.</translation>
    </message>
  </context>
</TS>
